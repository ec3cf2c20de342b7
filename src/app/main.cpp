/*
 * Runs the app with the parsed options unless parsing yields an exit status.
 */
#include "app/App.h"
#include "app/AppOptions.h"

int main(int argc, char** argv) {
    app::AppOptions options;
    if (auto exitStatus = app::ParseAppOptions(argc, argv, options)) return *exitStatus;
    return app::RunApp(options);
}
