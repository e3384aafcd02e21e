// listen_probe TEMPLATE OUT COMMAND...: listens on a free port of 127.0.0.1,
// writes TEMPLATE to OUT with every "%PORT%" replaced by that port, runs
// COMMAND and, while it runs, counts the connections made to the port. Then
// prints "requests: N" (each with its first line), the port, and how the
// command ended ("exit N" or "signal N"). Exit status 0; 2 on a setup failure.
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: listen_probe TEMPLATE OUT COMMAND...\n");
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen_probe: 127.0.0.1");
        return 2;
    }
    const std::string port = std::to_string(ntohs(address.sin_port));
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    for (size_t at = 0; (at = out.find("%PORT%", at)) != std::string::npos; at += port.size()) out.replace(at, 6, port);
    if (!in || !(std::ofstream(argv[2], std::ios::binary) << out)) {
        std::fprintf(stderr, "listen_probe: cannot write %s from %s\n", argv[2], argv[1]);
        return 2;
    }
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
        std::perror(argv[3]);
        return 2;
    }
    std::vector<std::string> requests;
    int status = 0;
    for (;;) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 20) > 0) {
            const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer >= 0) {
                char line[256] = {};
                pollfd said{peer, POLLIN, 0};
                if (::poll(&said, 1, 1000) > 0) (void)!::read(peer, line, sizeof line - 1);
                const std::string first(line, std::string(line).find_first_of("\r\n") == std::string::npos
                                                  ? std::string(line).size()
                                                  : std::string(line).find_first_of("\r\n"));
                requests.push_back(first);
                ::close(peer);
            }
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
    }
    std::printf("requests: %zu\n", requests.size());
    for (const std::string& r : requests) std::printf("request: %s\n", r.c_str());
    std::printf("port: %s\n", port.c_str());
    if (WIFEXITED(status)) std::printf("exit %d\n", WEXITSTATUS(status));
    else std::printf("signal %d\n", WTERMSIG(status));
    return 0;
}
