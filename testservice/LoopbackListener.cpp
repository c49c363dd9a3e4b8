#include "testservice/LoopbackListener.h"

#include <httplib.h>

#include <stdexcept>
#include <string>

namespace korim {

namespace {

// The library listens with a backlog of 5; report runs connect from many
// threads at once, and a dropped SYN costs a second. Its socket is protected.
struct ListeningSocket : httplib::Server {
    static void WidenBacklog(httplib::Server& server) {
        const socket_t sock = server.*(&ListeningSocket::svr_sock_);
        ::listen(sock, SOMAXCONN);
    }
};

} // namespace

LoopbackListener::LoopbackListener(std::unique_ptr<httplib::Server> server, int port)
    : server_(std::move(server)) {
    // A thread serves one connection for as long as it is kept alive, and a
    // report run keeps a dozen or more open between its requests: a light
    // request of the client's service watch must never queue behind them as
    // it never would at a real service, where it would make a live service
    // look dead. Also room for stalled endpoints beside live ones.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // SO_REUSEADDR only: a second server must not share a port that is taken.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->set_keep_alive_timeout(1);
    if (port > 0)
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    else
        port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    ListeningSocket::WidenBacklog(*server_);
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        done_ = true;
    });
    // stop() only reaches a server whose accept loop has begun.
    while (!server_->is_running() && !done_)
        std::this_thread::yield();
}

LoopbackListener::~LoopbackListener() {
    server_->stop();
    thread_.join();
}

} // namespace korim
