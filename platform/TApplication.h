#ifndef PLATFORM_TAPPLICATION_H
#define PLATFORM_TAPPLICATION_H

#include <string>
#include <vector>

#include "Backend.h"
#include "Exception.h"
#include "Native.h"
#include "Property.h"
#include "TComponent.h"

class TForm;

// The program object: owns the forms, runs the message loop, shows message
// boxes and errors. There is one, `Application`.
class TApplication : public TComponent, private BackendHost {
public:
    TApplication();
    ~TApplication() override;

    const char* ClassName() const override { return "TApplication"; }

    void Initialize();

    // The taskbar entry's text, and the caption of error boxes.
    Property<std::string> Title{"", [this] { TitleChanged(); }};

    // Creates a form owned by the application and stores it in *Reference;
    // the first form so created becomes the main form. A second copy of the
    // program (Initialize found the first running) creates none, so it never
    // reads or writes the settings.
    template <class T>
    void CreateForm(T** Reference) {
        if (terminated_) return;
        T* form = new T(this);
        *Reference = form;
        if (!mainForm_) mainForm_ = form;
    }

    // Shows the main form, then dispatches messages until Terminate.
    void Run();
    // What Run does first: shows the main form, or minimizes the application
    // when the main form starts minimized.
    void ShowMainForm();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // A modal box owned by the application: the program's windows are
    // disabled while it is open, timers go on, and the window that was
    // active before is active again after.
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags);

    // An error box with the exception's message, a "." added when the last
    // character sorts after ".", the title as caption and the error icon.
    void ShowException(const Exception* E);

    void Minimize();
    void Restore();
    // What a click on the taskbar entry does: restores a minimized
    // application and activates the main form (or the box or dialog open
    // over it).
    void BringToFront();
    bool Minimized() const { return minimized_; }

    TForm* MainForm() const override { return mainForm_; }
    // The program's window the user works in; null while they are in
    // another program (or in a box).
    TForm* ActiveForm() const { return activeForm_; }
    const std::vector<TForm*>& Forms() const override { return forms_; }

private:
    // The layer's own: forms register here, and the window system's
    // reports (Native.h) land here.
    friend class TForm;
    friend void native::Activated(TForm* Form);
    friend void native::Deactivated(TForm& Form);
    friend void native::ApplicationMinimized();
    friend void native::ApplicationRestored();

    void AddForm(TForm* Form);
    void RemoveForm(TForm* Form);
    std::vector<TForm*> DisableTaskWindows(TForm* Except);
    void EnableTaskWindows(const std::vector<TForm*>& Forms);
    // Activates Form again after a box or a modal form; none when the user
    // was in another program as it opened (Form is null then).
    void Reactivate(TForm* Form);
    void TitleChanged();

    TForm* mainForm_ = nullptr;
    TForm* activeForm_ = nullptr;
    std::vector<TForm*> forms_;
    bool terminated_ = false;
    bool minimized_ = false;
};

extern TApplication* Application;

#endif
