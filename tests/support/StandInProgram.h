#pragma once
// The built stand-in service program (testservice) run as the make commands
// run it, for tests of how the programs meet: started with the arguments the
// Makefile gives, it is ready once it printed its addresses, and it is
// stopped (SIGTERM) when the test is done with it.
#include <string>
#include <vector>

namespace korim::test {

class StandInProgram {
public:
    // Starts program with args and waits, for at most 30 s, for the lines it
    // prints once it listens: the service's address ("http://host:port/") and,
    // with --smtp-port, the mail server's ("smtp://host:port"). Ready() is
    // false when it ended or printed nothing in time; Output() tells why.
    StandInProgram(const std::string& program, const std::vector<std::string>& args);
    ~StandInProgram();
    StandInProgram(const StandInProgram&) = delete;
    StandInProgram& operator=(const StandInProgram&) = delete;

    bool Ready() const { return !baseUrl_.empty(); }
    const std::string& BaseUrl() const { return baseUrl_; }
    // "host:port" of the mail server; "" when none was started.
    const std::string& MailHostAndPort() const { return mail_; }
    const std::string& Output() const { return output_; }

private:
    int pid_ = -1;
    int fd_ = -1; // its output
    std::string baseUrl_;
    std::string mail_;
    std::string output_;
};

} // namespace korim::test
