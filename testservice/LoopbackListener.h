#pragma once
// Runs an HTTP server of the stand-ins on 127.0.0.1 with its accept loop on a
// thread of its own, until the object dies.
#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace korim {

class LoopbackListener {
public:
    // Binds (port 0: a free port) and starts accepting; throws
    // std::runtime_error when the port cannot be had.
    LoopbackListener(std::unique_ptr<httplib::Server> server, int port);
    ~LoopbackListener(); // stops the server and waits for its threads
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    int port_ = 0;
};

} // namespace korim
