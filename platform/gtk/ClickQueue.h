#ifndef PLATFORM_GTK_CLICKQUEUE_H
#define PLATFORM_GTK_CLICKQUEUE_H

#include <functional>
#include <map>
#include <utility>

#include <glib.h>

namespace gtkb {

class FormWindow;

// The clicks of one window's buttons and menu items, passed on to the layer
// from the main loop rather than from inside whoever reported them: an
// assistive technology that presses a button waits for its D-Bus call to
// return, and the modal loop a click may open would otherwise keep it, and
// every other reader, waiting until it closes. A click that comes due when
// its window takes no input any more (disabled, or going) is dropped.
class ClickQueue {
public:
    explicit ClickQueue(FormWindow& Window) : window_(Window) {}
    ~ClickQueue();
    ClickQueue(const ClickQueue&) = delete;
    ClickQueue& operator=(const ClickQueue&) = delete;

    // From is whoever reported it, so that it can take back what it posted.
    void Post(const void* From, std::function<void()> Click);
    // From goes: its clicks not yet run go with it.
    void Forget(const void* From);

private:
    static gboolean Run(gpointer Self);

    FormWindow& window_;
    std::map<guint, std::pair<const void*, std::function<void()>>> posted_;
};

}  // namespace gtkb

#endif
