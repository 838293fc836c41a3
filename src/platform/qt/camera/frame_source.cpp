#include "platform/qt/camera/frame_source.h"
