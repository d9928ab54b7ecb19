#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests. It listens on a free port,
// answers each request from a handler on its own thread and closes the
// connection after each answer. A reply can also "hang": the connection is
// kept open and never answered, until the server stops.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvia_test {

class LoopbackHttpServer
{
public:
    typedef std::vector<std::pair<std::string, std::string>> Headers;

    struct Request
    {
        std::string method;
        std::string target; // as sent: a path, or an absolute URL through a proxy
        Headers headers;
        // Header value, name compared ignoring case; empty when absent.
        std::string header(const std::string& name) const;
    };

    struct Reply
    {
        int status = 200;
        Headers headers;
        std::string body;
        bool hang = false;
        // Content-Length announced when not negative (else the body's size):
        // a larger one makes a body cut short.
        long long announcedLength = -1;
    };

    typedef std::function<Reply(const Request&)> Handler;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return _listenFd >= 0; }
    int port() const { return _port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string url(const std::string& path) const;

    int requestCount() const;
    std::vector<Request> requests() const;

    // Stops accepting and closes every open connection; called by the destructor.
    void stop();

private:
    void run();
    void serve(int fd);

    Handler _handler;
    int _listenFd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    mutable std::mutex _mutex;
    std::vector<Request> _requests;
    std::vector<int> _hung;
};

} // namespace quorvia_test
