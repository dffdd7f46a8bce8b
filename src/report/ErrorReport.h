#pragma once
// The one failure reporter and the trace channel. Everything that reports sits
// above this folder; the reporter itself sees only the platform and the
// program globals of report/Program.h.
//
// Every failed platform call is reported, and the caller then carries on:
//
//     // once, near the top of the reporting .cpp file: the module it reports
//     // under (kMainModule for the main program's files, see Program.h):
//     namespace { constexpr const char* kSourceName = "ClownObj"; }
//
//     Status hr = device->SetTexture(0, tex);
//     if (Failed(hr)) REPORT_ERROR(hr, "SetTexture(SEESAW)");            // shown
//     REPORT_ERRORF(hr, "DrawPrimitive(RBALL%d)", index);                 // formatted label
//     REPORT_SILENT(0, "About to ReinitMouse");                           // dropped
//     TRACE("Received WM_PAINT msg");                                     // trace channel only
//
// A shown report opens a modal box with the details; OK continues, Cancel sets
// g_quit (the main loop ends after the current iteration) and silences every
// later report. Silent reports are diagnostic hooks and are dropped unread.
// Trace lines go to the platform's trace channel and never show anything.
#include <cstdint>

#include "report/Program.h"

// file: the reporting module's name (kMainModule, "ClownObj", "SpriteImg");
// line: its source line; result: the failed call's code (0 where there is
// none); text: the label of the failed operation; show: false drops the report.
void ReportError(const char* file, int line, int32_t result, const char* text, bool show);

// As ReportError, with the label composed by printf-style formatting.
void ReportErrorFormat(const char* file, int line, int32_t result, bool show, const char* format,
                       ...) __attribute__((format(printf, 5, 6)));

// The report boxes shown since the program started (a box leaves its picture
// over the window until the next frame is drawn).
uint32_t ErrorBoxesShown();

// One trace line (file, line, text) to the trace channel; no box.
void Trace(const char* file, int line, const char* text);

// The title of the box that ReportError shows.
constexpr const char* kErrorBoxTitle = "Tumbaroo encountered an error!";

// Convenience forms: they pass the calling file's `kSourceName` and __LINE__.
#define REPORT_ERROR(result, text) ReportError(kSourceName, __LINE__, (result), (text), true)
#define REPORT_SILENT(result, text) ReportError(kSourceName, __LINE__, (result), (text), false)
#define REPORT_ERRORF(result, ...) \
    ReportErrorFormat(kSourceName, __LINE__, (result), true, __VA_ARGS__)
#define TRACE(text) Trace(kSourceName, __LINE__, (text))
