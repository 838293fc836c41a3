#pragma once
// For test programs of screens: one QGuiApplication for the whole program on Qt Quick's software
// renderer (tests run on the offscreen platform), made before the first test and destroyed after
// the last. Including this header registers it.
#include "ui/kit/gui_test_environment.h"
