#ifndef PLATFORM_GTK_WIDGETPEER_H
#define PLATFORM_GTK_WIDGETPEER_H

#include <array>
#include <string>

#include <gtk/gtk.h>

#include "Backend.h"

class TControl;

namespace gtkb {

class FormWindow;

// What every control's peer on GTK has: one widget on its parent's GtkFixed
// at the layout's position and size. The window puts the widgets there once
// they are all made, so that the graphic ones lie beneath the others.
class WidgetPeer {
public:
    WidgetPeer(FormWindow& Window, TControl& Control, GtkWidget* Widget, bool Graphic);
    WidgetPeer(const WidgetPeer&) = delete;
    WidgetPeer& operator=(const WidgetPeer&) = delete;
    virtual ~WidgetPeer();

    GtkWidget* Widget() const { return widget_; }
    GtkWidget* ParentFixed() const { return parent_; }
    TControl& Control() const { return control_; }
    bool Graphic() const { return graphic_; }
    const TRect& Layout() const { return layout_; }
    void Place();

    // A container's own GtkFixed, for the controls it holds.
    virtual GtkWidget* Container() const { return nullptr; }
    // Drawn on its parent's GtkFixed rather than placed there, so that a
    // screen reader meets no empty item for a bevel or panel: the widget is
    // never shown. A panel's controls are placed on the same GtkFixed.
    bool DrawnOnParent() const { return drawData_ != nullptr; }
    // Puts the widget at the control's place again: the panel it is drawn
    // on has moved.
    void PlaceAgain();
    // A label's text, which names or describes other things for a screen
    // reader; null for every other control.
    virtual GtkWidget* HeadingText() const { return nullptr; }
    // Its window became active or stopped being active.
    virtual void WindowActive(bool) {}

protected:
    // Makes this peer one drawn on its parent: its widget is kept for the
    // window's life but never placed, and Draw(Self) runs before the parent's
    // GtkFixed draws its children, so the drawing lies beneath them.
    void DrawOnParent(GCallback Draw, gpointer Self);
    void ApplyBounds(const TRect& Bounds);
    void ApplyEnabled(bool Enabled);
    void ApplyVisible(bool Visible);
    // Pixels on this screen.
    int Px(int LayoutPixels) const;
    // Left, top, width, height on this screen, on the parent's GtkFixed.
    const std::array<int, 4>& Shown() const { return shown_; }

    FormWindow& window_;

private:
    TControl& control_;
    GtkWidget* widget_;
    GtkWidget* parent_;
    bool graphic_;
    bool placed_ = false;
    gpointer drawData_ = nullptr;  // what the parent's draw handler is given
    TRect layout_;
    std::array<int, 4> shown_{};  // left, top, width, height on screen
};

// The operations every peer class shares, for a peer interface of the
// layer's.
template <class Peer>
class WidgetOf : public Peer, public WidgetPeer {
public:
    using WidgetPeer::WidgetPeer;
    void SetBounds(const TRect& Bounds) override { ApplyBounds(Bounds); }
    void SetEnabled(bool Enabled) override { ApplyEnabled(Enabled); }
    void SetVisible(bool Visible) override { ApplyVisible(Visible); }
    void SetCaption(const std::string&) override {}
};

}  // namespace gtkb

#endif
