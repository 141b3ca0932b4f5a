#pragma once

// State holders: one immutable state record plus its changes.
//
//     class CounterCubit : public Cubit<CounterState> {
//     public:
//         void increment() { emitState(state().withCount(state().count + 1)); }
//     };
//
// Screens render state() first, then follow stateChanged(). Publishing a state equal to the
// current one does nothing; after close() nothing is published any more.

#include <QObject>

#include <utility>

namespace velmo {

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

Q_SIGNALS:
    void stateChanged();
    void closed();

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
