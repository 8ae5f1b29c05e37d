// A display server that takes connections and never answers: listens on the first free X port of
// 127.0.0.1 from display 90 on, prints the display's name (127.0.0.1:N), and waits until it is killed.
// Connections are queued by the kernel and never read.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

int main() {
  for (int display = 90; display < 190; ++display) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(6000 + display));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 16) == 0) {
      std::printf("127.0.0.1:%d\n", display);
      std::fflush(stdout);
      for (;;) pause();
    }
    close(fd);
  }
  std::fputs("silent_display: no free X port\n", stderr);
  return 1;
}
