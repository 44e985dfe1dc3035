#pragma once
// A small HTTP server on 127.0.0.1 for the download tests: an ephemeral
// port, one thread per connection, handlers by path. Handlers write the
// answer themselves, so they can also answer slowly, endlessly or wrongly.
// Events ("request /x", "gone /x") let a test wait for what the server saw
// without guessing at times.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rl::test {

class LocalServer {
public:
    class Exchange {
    public:
        Exchange(LocalServer& server, int fd, std::string path) : server_(server), fd_(fd), path_(std::move(path)) {}
        const std::string& path() const { return path_; }

        // False once the client has gone (or the server stops).
        bool Send(std::string_view bytes) {
            while (!bytes.empty()) {
                if (server_.stopping_) return false;
                ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (n <= 0) return false;
                bytes.remove_prefix(static_cast<size_t>(n));
            }
            return true;
        }
        // A whole answer with a length.
        bool Reply(int status, std::string_view body, std::string_view contentType = "application/octet-stream",
                   std::string_view extraHeaders = "") {
            return Send(Head(status, contentType, extraHeaders) + "Content-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n") &&
                   Send(body);
        }
        static std::string Head(int status, std::string_view contentType, std::string_view extraHeaders = "") {
            return "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\nContent-Type: " +
                   std::string(contentType) + "\r\n" + std::string(extraHeaders);
        }
        // Waits until the client closes its side (or the server stops); says
        // nothing meanwhile.
        void HoldUntilClientGone() {
            char buf[256];
            while (!server_.stopping_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                if (::recv(fd_, buf, sizeof buf, 0) <= 0) return;
            }
        }

    private:
        LocalServer& server_;
        int fd_;
        std::string path_;
    };
    using Handler = std::function<void(Exchange&)>;

    LocalServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0) {
            ::close(listen_);
            listen_ = -1;
            return;
        }
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~LocalServer() {
        stopping_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& t : connections) t.join();
        if (listen_ >= 0) ::close(listen_);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool running() const { return port_ != 0; }
    int port() const { return port_; }
    std::string Url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }

    void Route(const std::string& path, Handler h) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(h);
    }

    void Note(std::string event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }
    int Count(const std::string& event) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), event));
    }
    // Waits until `event` has been noted `times` times. The limit only keeps
    // a broken build from hanging the suite; it measures nothing.
    bool WaitFor(const std::string& event, int times = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::count(events_.begin(), events_.end(), event) >= times;
        });
    }

private:
    void AcceptLoop() {
        while (!stopping_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string request;
        char buf[4096];
        while (!stopping_ && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // "GET /path HTTP/1.1"
        size_t a = request.find(' '), b = a == std::string::npos ? a : request.find(' ', a + 1);
        std::string path = b == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
        Note("request " + path);
        Handler h;
        {
            std::lock_guard lock(mutex_);
            auto it = routes_.find(path);
            if (it != routes_.end()) h = it->second;
        }
        Exchange ex(*this, fd, path);
        if (h) h(ex);
        else ex.Reply(404, "no such page", "text/plain");
        // Lets the client see the end of the answer before the socket goes,
        // and tells "gone" apart from "answered".
        ::shutdown(fd, SHUT_WR);
        ex.HoldUntilClientGone();
        ::close(fd);
        Note("gone " + path);
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Handler> routes_;
    std::vector<std::thread> connections_;
    std::vector<std::string> events_;
};

}  // namespace rl::test
