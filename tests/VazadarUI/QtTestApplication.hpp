#pragma once
// One QApplication for the whole test binary, on the offscreen platform (no display needed).
#include <QApplication>

#include <cstdlib>

namespace vazadar::testing {

inline QApplication& qtTestApplication() {
    static int argc = 1;
    static char name[] = "VazadarUITests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace vazadar::testing
