#include "app/TerminationSignals.h"

#include "base/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pigmo {
namespace {

// The self-pipe: the handler writes the signal number into one end, the GUI thread reads the other.
int pipeEnds[2] = {-1, -1};
// The signal the GUI thread has not taken yet; 0 when it took every one. The alarm clock runs meanwhile.
volatile sig_atomic_t untaken = 0;

extern "C" void onTerminationSignal(int signalNumber)
{
    const int saved = errno;
    if (untaken == 0) {
        untaken = signalNumber;
        ::alarm(TerminationSignals::graceSeconds);
    }
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

// The grace period ran out: the signal's own default ends the process.
extern "C" void onGraceOver(int)
{
    const int signalNumber = untaken;
    if (signalNumber == 0)
        return; // taken meanwhile
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

bool installHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        log::warning(QStringLiteral("Cannot watch for termination signals: ") +
                     QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    installHandler(SIGALRM, onGraceOver);
    installHandler(SIGTERM, onTerminationSignal);
    installHandler(SIGINT, onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    installHandler(SIGTERM, SIG_DFL);
    installHandler(SIGINT, SIG_DFL);
    ::alarm(0);
    untaken = 0;
    installHandler(SIGALRM, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

// Each signal is taken before it is handed on: the grace period ends there, also when the program's end takes
// longer (a signal that arrives meanwhile starts it again).
void TerminationSignals::drain()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[1], &byte, 1) == 1) {
        ::alarm(0);
        untaken = 0;
        Q_EMIT terminationRequested(byte);
    }
}

} // namespace pigmo
