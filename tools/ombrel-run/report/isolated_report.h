#pragma once

/*
 * --report-missing under --isolate: the part inside bubblewrap notes the
 * environment variables into a memory file, and strace, which starts
 * bubblewrap, records every file call and connect of everything inside
 * into another; when bubblewrap ends, the launcher writes both as one
 * report. strace is a tracer outside the isolated root: it adds to the
 * start (ptrace slows every system call), it confines nothing less, and
 * the component cannot reach its record (the part closes the descriptor
 * before the component is loaded).
 */

#include <fcntl.h>
#include <string>
#include <vector>

#include <ombrel-run/command_line/bind_option.h>

class Isolated_report
{
	private:

		int _strace = -1, _trace = -1, _variables = -1, _bwrap = -1;
		/* the same as the numbers the started programs have them by */
		int _passed_trace = -1, _passed_variables = -1, _passed_bwrap = -1;

	public:

		~Isolated_report();

		/* without --report-missing, nothing; false and 'error' when strace or a memory file is missing */
		bool prepare(std::string &error);

		bool on() const { return _strace >= 0; }

		/* the descriptors strace, bubblewrap and the part get, each a copy that
		 * 'keep' lets through and closes; false when one cannot be copied */
		template <typename KEEP>
		bool pass(KEEP const &keep)
		{
			_passed_trace     = keep(fcntl(_trace, F_DUPFD_CLOEXEC, 3));
			_passed_variables = keep(fcntl(_variables, F_DUPFD_CLOEXEC, 3));
			_passed_bwrap     = keep(fcntl(_bwrap, F_DUPFD_CLOEXEC, 3));
			return _passed_trace >= 0 && _passed_variables >= 0 && _passed_bwrap >= 0;
		}

		/* the arguments for bubblewrap that hand the part its memory file */
		std::vector<std::string> hand_over() const;

		/* 'bwrap_args' (bubblewrap's argv) started by strace: its argv; exec it by strace_fd() */
		std::vector<std::string> traced(std::vector<std::string> const &bwrap_args) const;
		int strace_fd() const { return _strace; }

		/* once bubblewrap ended: the whole report, written where --report-missing says */
		void write(std::vector<Bind> const &binds) const;
};
