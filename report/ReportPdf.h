// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "report/ReportDocument.h"

namespace report {

// The document as the bytes of an A4 PDF, laid out by Qt's rich text from its HTML and
// written by Qt's own PDF writer. Needs a QGuiApplication (fonts come from the platform).
std::string ReportPdf(const Document& document);

// For a program without an application object (meterctl): makes a QGuiApplication for the
// rest of the process, on the offscreen platform unless QT_QPA_PLATFORM names another, so a
// report needs no display. Does nothing when an application exists.
void EnsureGuiApplication();

}  // namespace report
