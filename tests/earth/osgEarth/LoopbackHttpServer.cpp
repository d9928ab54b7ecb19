/*
 * Answers HTTP requests on the loopback interface from one background thread. The constructor
 * binds and starts run(), which waits for connections and passes them to serve(); that reads the
 * request head, records it, asks the handler and sends the reply. Connections are served one after
 * another, so a slow handler holds up the next. The recorded requests and the hung sockets are
 * guarded by _mutex, and stop() ends the loop through _stop and joins the thread before it closes
 * sockets.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

using quorvia_test::LoopbackHttpServer;

namespace {

std::string lower(std::string s)
{
    // The cast to unsigned char matters: tolower is undefined for negative values, which plain
    // char can give.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    // Without this check a string of blanks would make substr start at npos and throw.
    if (b == std::string::npos) {
        return std::string();
    }
    // For "  a b " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters
    // remain: "a b".
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void sendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

} // namespace

std::string LoopbackHttpServer::Request::header(const std::string& name) const
{
    for (const auto& h : headers) {
        if (lower(h.first) == lower(name)) {
            return h.second;
        }
    }
    return std::string();
}

// If a socket call fails, no thread is started and _listenFd stays -1, so isListening() tells the
// caller.
LoopbackHttpServer::LoopbackHttpServer(Handler handler) : _handler(std::move(handler))
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return;
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads the choice back after bind.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    _listenFd = fd;
    _port = ntohs(addr.sin_port);
    // Started last, because run() reads _listenFd without a lock.
    _thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

int LoopbackHttpServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_requests.size());
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void LoopbackHttpServer::stop()
{
    // The order matters: the flag ends the loop, the join waits for it, and then no thread is left
    // to use the sockets closed below. A second call finds nothing to do, which the destructor
    // relies on after an explicit stop().
    _stop = true;
    if (_thread.joinable()) {
        _thread.join();
    }
    if (_listenFd >= 0) {
        ::close(_listenFd);
        _listenFd = -1;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    for (int fd : _hung) {
        ::close(fd);
    }
    _hung.clear();
}

void LoopbackHttpServer::run()
{
    while (!_stop) {
        pollfd p{_listenFd, POLLIN, 0};
        // The 50 ms limit lets the loop look at _stop again when no client comes.
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(_listenFd, nullptr, nullptr);
        if (fd >= 0) {
            serve(fd);
        }
    }
}

void LoopbackHttpServer::serve(int fd)
{
    // Read the request head (and any body announced by Content-Length).
    std::string data;
    size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos && !_stop) {
        pollfd p{fd, POLLIN, 0};
        // A client silent for two seconds is dropped, so stop() can have to wait about that long
        // for the join.
        if (::poll(&p, 1, 2000) <= 0) {
            ::close(fd);
            return;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        data.append(buffer, static_cast<size_t>(n));
        // The whole buffer is searched again, as the blank line may be split between two reads.
        headEnd = data.find("\r\n\r\n");
    }
    if (headEnd == std::string::npos) {
        ::close(fd);
        return;
    }

    Request request;
    const std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t s1 = first.find(' ');
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, which gives the method "GET" and the target
    // "/a".
    const size_t s2 = first.find(' ', s1 + 1);
    request.method = first.substr(0, s1);
    request.target = first.substr(s1 + 1, s2 - s1 - 1);
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // The first colon splits the line, so "Host: localhost:80" keeps its port in the
            // value.
            request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
    }
    {
        // Recorded before the handler runs, and the lock is released first, so a handler may call
        // requests() without a deadlock.
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(request);
    }

    const Reply reply = _handler(request);
    if (reply.hang) {
        std::lock_guard<std::mutex> lock(_mutex);
        // The socket now belongs to _hung, and stop() closes it.
        _hung.push_back(fd);
        return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    for (const auto& h : reply.headers) {
        out += h.first + ": " + h.second + "\r\n";
    }
    out += "Content-Length: " +
           std::to_string(reply.announcedLength >= 0 ? static_cast<unsigned long long>(reply.announcedLength)
                                                     : static_cast<unsigned long long>(reply.body.size())) +
           "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    sendAll(fd, out);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}
