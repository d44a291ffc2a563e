/*
 * Starts a program with its standard streams on pipes, feeds its input and collects both outputs
 * in one poll loop, and waits for its exit status once both outputs have ended. A failed pipe or
 * spawn throws; a failure of the program itself shows only in the status.
 */
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include <support/process.h>

extern char **environ;

Process_result run_process(std::vector<std::string> const &argv,
                           std::string const &input,
                           std::vector<std::string> const &env_add,
                           std::string const &cwd)
{
	int in[2], out[2], err[2];
	if (pipe(in) || pipe(out) || pipe(err))
		throw std::runtime_error("pipe failed");

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, in[0], 0);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1] })
		posix_spawn_file_actions_addclose(&actions, fd);
	if (!cwd.empty())
		posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

	std::vector<char *> args;
	for (auto const &a : argv)
		args.push_back((char *)a.c_str());
	args.push_back(nullptr);

	std::vector<char *> envs;
	for (auto const &e : env_add)
		envs.push_back((char *)e.c_str());
	// getenv returns the first match, so an added entry wins over an inherited one of the same
	// name.
	for (char **e = environ; *e; e++)
		envs.push_back(*e);
	envs.push_back(nullptr);

	pid_t pid;
	int const spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envs.data());
	posix_spawn_file_actions_destroy(&actions);
	// While the parent held the write ends of the outputs, the reads below would never see their
	// end.
	close(in[0]); close(out[1]); close(err[1]);
	if (spawned != 0)
		throw std::runtime_error("cannot start " + argv[0]);

	// If the program exits without reading its input, write then fails with EPIPE instead of
	// killing this process; the setting is process-wide and stays.
	signal(SIGPIPE, SIG_IGN);

	Process_result r;
	size_t written = 0;
	if (input.empty()) { close(in[1]); in[1] = -1; }

	pollfd fds[3] = { { out[0], POLLIN, 0 }, { err[0], POLLIN, 0 }, { in[1], POLLOUT, 0 } };
	int open_outputs = 2;
	while (open_outputs) {
		fds[2].fd = in[1];
		if (poll(fds, 3, -1) < 0) {
			if (errno == EINTR) continue;
			break;
		}
		for (int i = 0; i < 2; i++) {
			if (!(fds[i].revents & (POLLIN | POLLHUP)))
				continue;
			char buf[65536];
			ssize_t const n = read(fds[i].fd, buf, sizeof(buf));
			if (n <= 0) {
				close(fds[i].fd);
				// poll ignores a negative descriptor, so the closed pipe drops out while the
				// others go on.
				fds[i].fd = -1;
				open_outputs--;
			} else
				(i ? r.err : r.out).append(buf, (size_t)n);
		}
		if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
			ssize_t const n = write(in[1], input.data() + written, input.size() - written);
			if (n > 0) written += (size_t)n;
			if (n <= 0 || written == input.size()) { close(in[1]); in[1] = -1; }
		}
	}
	if (in[1] >= 0) close(in[1]);

	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	// A program killed by SIGKILL (9) gives 128 + 9 = 137.
	r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
	return r;
}
