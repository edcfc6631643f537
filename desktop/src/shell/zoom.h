#pragma once
// The zoom of the platform windows: one factor for all of them, kept as the
// `zoom` of the settings' window state.

#include <string>

#include "framework/app.h"

namespace vorn::shell {

enum class ZoomMode { Step, Reset };

inline constexpr double ZOOM_STEP = 0.1;
inline constexpr double ZOOM_RESET = 1.0;

// A step: the current zoom plus the signed change, rounded to tenths (halves
// away from zero); a reset: 1.0. Either within 0.5 to 2.0.
double next_zoom(double current, ZoomMode mode, double change);
// "Zoom : 110 %": the zoom in whole percent.
std::string zoom_message(double zoom);

// Changes and saves the zoom under the settings lock, then zooms every
// platform window and tells the page of "main". A poisoned lock changes
// nothing; a failed save keeps the new zoom in memory only and zooms nothing.
void apply_zoom(fw::App& app, ZoomMode mode, double change = 0.0);

}  // namespace vorn::shell
