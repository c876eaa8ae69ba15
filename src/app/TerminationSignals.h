#pragma once

#include <QObject>

class QSocketNotifier;

namespace pigmo {

// Turns SIGTERM and SIGINT into a signal on the GUI thread, so the program ends through its event loop
// (history written, background styling finished) instead of dying mid-write. A signal the GUI thread has
// not taken within `graceSeconds` (it is blocked, or no event loop runs yet) ends the process as that
// signal's default would: the styling journal makes an end at any moment safe. One instance per process;
// the handlers stay installed until it is destroyed, when the default dispositions come back.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned graceSeconds = 3;

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up; the default dispositions then apply.
    bool isInstalled() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // Emitted once per received signal, with its number.
    void terminationRequested(int signalNumber);

private:
    void drain();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace pigmo
