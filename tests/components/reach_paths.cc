/*
 * Test component: reaches for the paths its arguments name, "r:PATH" to
 * read, "w:PATH" to create and write, "c:PATH" to connect to a socket,
 * and goes on whatever it finds
 */

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	for (int i = 1; i < argc; i++) {
		char const *path = argv[i] + 2;
		int fd = -1;
		if (!strncmp(argv[i], "r:", 2))
			fd = open(path, O_RDONLY);
		else if (!strncmp(argv[i], "w:", 2))
			fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
		else if (!strncmp(argv[i], "c:", 2)) {
			fd = socket(AF_UNIX, SOCK_STREAM, 0);
			sockaddr_un address { };
			address.sun_family = AF_UNIX;
			strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
			(void)connect(fd, (sockaddr *)&address, sizeof(address));
		}
		if (fd >= 0)
			close(fd);
	}
	return 0;
}
