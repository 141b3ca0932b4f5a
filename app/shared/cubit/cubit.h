#pragma once

// State holders: one immutable state record plus its changes.
//
//     class CounterCubit : public Cubit<CounterState> {
//     public:
//         void increment() { emitState(state().withCount(state().count + 1)); }
//     };
//
// Screens render state() first, then follow stateChanged(). Publishing a state equal to the
// current one does nothing; after close() nothing is published any more. A holder reports the
// errors it meets with addError(); the process's CubitObserver hears of them.

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

namespace velmo {

class CubitBase;

// Hears what the state holders of the process report. Start-up installs the application's.
class CubitObserver
{
public:
    virtual ~CubitObserver() = default;
    virtual void onError(const CubitBase &cubit, const QString &error,
                         const QStringList &stackTrace) = 0;
};

// Installs an observer for the whole process while the binding exists; the observer installed
// before comes back when it goes. End bindings in the reverse order of their creation.
class CubitObserverBinding
{
public:
    explicit CubitObserverBinding(CubitObserver &observer);
    ~CubitObserverBinding();
    CubitObserverBinding(const CubitObserverBinding &) = delete;
    CubitObserverBinding &operator=(const CubitObserverBinding &) = delete;

    // The installed observer, or null.
    static CubitObserver *current();

private:
    CubitObserver *m_previous;
};

class CubitBase : public QObject
{
    Q_OBJECT
public:
    explicit CubitBase(QObject *parent = nullptr)
        : QObject(parent)
    {}

    bool isClosed() const { return m_closed; }
    // Stops publishing; the holder keeps its last state.
    virtual void close();

    // The holder's type for diagnostics: the class name of its meta-object, or its C++ type
    // name when the holder declares no meta-object of its own.
    QString typeName() const;

Q_SIGNALS:
    void stateChanged();
    void closed();

protected:
    // Reports an error the holder met (with the stack where it was met, when known) to the
    // installed observer; the state stays as it is.
    void addError(QString error, QStringList stackTrace = {});

private:
    bool m_closed = false;
};

template<typename State>
class Cubit : public CubitBase
{
public:
    explicit Cubit(State initial, QObject *parent = nullptr)
        : CubitBase(parent)
        , m_state(std::move(initial))
    {}

    const State &state() const { return m_state; }

protected:
    // Publishes `next` when it differs from the current state. Returns whether it did.
    bool emitState(State next)
    {
        if (isClosed() || next == m_state)
            return false;
        m_state = std::move(next);
        Q_EMIT stateChanged();
        return true;
    }

private:
    State m_state;
};

} // namespace velmo
