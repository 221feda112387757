/*
 * Exits with 0 if answerWithoutDisplay handles the arguments, otherwise runs the application.
 */
#include "CTesterApp.h"

int main(int argc, char** argv) {
    if (CTesterApp::answerWithoutDisplay(argc, argv)) {
        return 0;
    }
    CTesterApp app(argc, argv);
    return app.run();
}
