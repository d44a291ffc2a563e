#pragma once

/*
 * The report of what the component asked for and did not find, written
 * when it ends (exit, or main's return): the environment variables its
 * environment does not set. Opt-in, as text or JSON.
 */

#include <string>
#include <vector>

/* FILE opened as --log opens it ('-': standard error); false and 'error' when it cannot be */
bool open_missing_report(std::string const &file, bool json, std::string &error);

/* the descriptor the report goes to, -1 when none is asked for */
int missing_report_fd();

/* from now on, what is asked for is noted, and the report written at exit */
void start_missing_report();

/*
 * Under --isolate the part inside bubblewrap hosts the component and
 * writes the report: the launcher hands it the report's descriptor and
 * format as bubblewrap --setenv arguments, which the part takes before
 * its environment is wiped. 'fd' is the descriptor as the part will
 * have it.
 */
std::vector<std::string> missing_report_hand_over(int fd);

/* in the part: the report handed over, if any; its descriptor or -1 */
int take_missing_report();

/* whether the report is JSON; 'text' written where the report goes */
bool missing_report_json();
void write_missing_report(std::string const &text);
