#pragma once
// The entry point of the embedded browser, which lives in a module of its own
// (liborvix_webpage.so beside the program, webpage/WebPageModule.cpp), loaded when the information
// page is first shown: linking the browser into the program would load it, and make an OpenGL
// context for it, at every start. UI thread.
#include <QString>

class QWidget;

// The module's one entry point, looked up by this name.
inline constexpr const char* kWebPageEntry = "OrvixWebPage_Create";
using WebPageCreate = QWidget* (*)(QWidget* parent, const QString& address);
