#pragma once

// A state holder whose state survives restarts: it keeps the JSON of its state in the
// persisted-state store under its storage token.
//
//     class AppConfigCubit : public HydratedCubit<AppConfigState> {
//     public:
//         explicit AppConfigCubit(PersistedStateStore &store)
//             : HydratedCubit(AppConfigState{}, store, QStringLiteral("AppConfigCubit")) {}
//     };
//
// At creation it reads its record synchronously: a stored record that reads back becomes the
// state; a missing one, or one that cannot be read, leaves the initial state, which is written
// back. Afterwards every published state is written, except when its JSON text equals the text
// written last. State records provide `static State fromJson(const json::Value &)` and
// `json::Object toJson() const`.

#include "core/json/json.h"
#include "core/logging/log.h"
#include "shared/cubit/cubit.h"
#include "shared/storage/persisted_state_store.h"
#include "shared/storage/storage_log.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace velmo {

template<typename State>
class HydratedCubit : public Cubit<State>
{
public:
    HydratedCubit(State initial, PersistedStateStore &store, QString storageToken,
                  QObject *parent = nullptr)
        : Cubit<State>(hydrate(std::move(initial), store, storageToken), parent)
        , m_store(store)
        , m_storageToken(std::move(storageToken))
    {
        // The stored text stays when it already is this state's JSON.
        m_lastWritten = store.read(m_storageToken);
        persist();
        QObject::connect(this, &CubitBase::stateChanged, this, [this] { persist(); });
    }

    const QString &storageToken() const { return m_storageToken; }

private:
    static State hydrate(State initial, const PersistedStateStore &store, const QString &token)
    {
        const std::optional<QByteArray> stored = store.read(token);
        if (!stored)
            return initial;
        try {
            return State::fromJson(json::parse(*stored));
        } catch (const std::exception &error) {
            qCWarning(lcPersistedState).noquote()
                << logEvent(QStringLiteral("hydrate_failed"),
                            {{QStringLiteral("key"), token},
                             {QStringLiteral("error"), QString::fromUtf8(error.what())}});
            return initial;
        }
    }

    void persist()
    {
        const QByteArray text = json::toText(json::Value(this->state().toJson()));
        if (m_lastWritten && *m_lastWritten == text)
            return;
        m_lastWritten = text;
        try {
            m_store.write(m_storageToken, text);
        } catch (const std::exception &error) {
            // A store that is already closed (the run is ending) keeps what it had.
            qCWarning(lcPersistedState).noquote()
                << logEvent(QStringLiteral("persist_failed"),
                            {{QStringLiteral("key"), m_storageToken},
                             {QStringLiteral("error"), QString::fromUtf8(error.what())}});
        }
    }

    PersistedStateStore &m_store;
    QString m_storageToken;
    std::optional<QByteArray> m_lastWritten;
};

} // namespace velmo
