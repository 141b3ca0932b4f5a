#pragma once

// A Secret Service of its own for a test: a private D-Bus session bus with gnome-keyring-daemon,
// whose login keyring is created and unlocked with a throwaway password given on its standard
// input. Everything lives in a temporary folder and ends with the object.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velmo::testing {

class PrivateKeyring
{
public:
    PrivateKeyring();
    ~PrivateKeyring();

    // Starts the bus and the keyring; false with `error` set when either fails.
    bool start(QString *error);
    // The bus address, for DBUS_SESSION_BUS_ADDRESS.
    const QString &busAddress() const { return m_address; }

private:
    bool secretServiceIsUp() const;

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
    QString m_address;
};

} // namespace velmo::testing
