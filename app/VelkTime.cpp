#include "VelkMain.h"
#include "WinMain.h"

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        Application->Title = "VelkTime";
        Application->CreateForm(&Main);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(&exception);
    } catch (std::exception& error) {
        Exception exception(error.what());
        Application->ShowException(&exception);
    }
    return 0;
}
