/*
 * Holds the one shared drawing pointer that callers install and fetch, without owning it.
 */
#include "platform/window_drawing.h"

namespace {
IWindowDrawing* g_drawing = nullptr;
}

IWindowDrawing::~IWindowDrawing() = default;

IWindowDrawing* WindowDrawing() { return g_drawing; }

void SetWindowDrawing(IWindowDrawing* drawing) { g_drawing = drawing; }
