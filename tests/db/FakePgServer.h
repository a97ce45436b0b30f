#pragma once
#include <QByteArray>
#include <QMutex>
#include <atomic>
#include <thread>

// A stand-in for a PostgreSQL server on a loopback port, for what a client sends before it is
// let in. `AskPassword`: answers one client's start with a request for its password in clear,
// records the password sent, and refuses it. `Silent`: takes the connection and never answers.
class FakePgServer {
public:
    enum Mode { AskPassword, Silent };
    explicit FakePgServer(Mode mode);
    ~FakePgServer();
    FakePgServer(const FakePgServer&) = delete;
    FakePgServer& operator=(const FakePgServer&) = delete;

    int port() const { return m_port; }
    // The password messages received, each password followed by a line break.
    QByteArray passwords() const;

private:
    void serve();
    void answer(int client);

    Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QByteArray m_passwords;
    std::thread m_thread;
};
