#pragma once

/* The check's report as text, as JSON, and as the diagnostics of a normal run */

#include <cstdio>
#include <string>

#include <ombrel-run/check/check_report.h>

/* "ombrel-run: FILE:LINE:COLUMN: warning: MESSAGE; HINT", without a line end */
std::string diagnostic_line(std::string const &file, Diagnostic const &d);

/* every diagnostic of the report, one line each */
void print_diagnostics(Check_report const &report, FILE *out);

/* what --check prints: the sub-nodes, the diagnostics, argv, environ, the log */
void print_text_report(Check_report const &report, FILE *out);

/* what --check --json prints: one JSON document, the shape the README shows */
void print_json_report(Check_report const &report, FILE *out);
