#include "testservice/LoopbackListener.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// Server threads made as connections need them, up to `most`, and kept for
// later ones. A thread serves one connection for as long as it is kept
// alive, and a report run keeps a dozen or more open between its requests:
// a light request of the client's service watch must never queue behind
// them, as it never would at a real service, where it would make a live
// service look dead. Also room for stalled endpoints beside live ones. Made
// on demand, the threads cost a stand-in that serves a request or two (most
// tests) nothing up front, and none is still being made when the first
// request comes.
class GrowingPool : public httplib::TaskQueue {
public:
    explicit GrowingPool(size_t most) : most_(most) {}
    ~GrowingPool() override { shutdown(); }
    GrowingPool(const GrowingPool&) = delete;
    GrowingPool& operator=(const GrowingPool&) = delete;

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            if (ending_)
                return;
            jobs_.push_back(std::move(fn));
            // Each idle thread takes one job; more jobs than that need one more.
            if (jobs_.size() > idle_ && threads_.size() < most_)
                threads_.emplace_back([this] { Work(); });
        }
        wake_.notify_one();
    }

    // Serves what is queued, then ends every thread.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        // No thread is added once ending_ holds.
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty())
                return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool ending_ = false;
};

} // namespace

LoopbackListener::LoopbackListener(std::unique_ptr<httplib::Server> server, int port)
    : server_(std::move(server)) {
    server_->new_task_queue = [] { return new GrowingPool(64); };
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
