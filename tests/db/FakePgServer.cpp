/*
 * Plays the server side of a PostgreSQL login on its own thread, as far as the password exchange.
 * The constructor opens the listening socket and starts serve, which takes clients one after
 * another and either hands them to answer or just drains what they send. Passwords pass from that
 * thread to the test under the mutex. Socket waits watch the stop flag, which the destructor sets
 * before it joins the thread and closes the listener.
 */
#include "FakePgServer.h"

#include <QMutexLocker>
#include <QtEndian>
#include <arpa/inet.h>
#include <array>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits in short steps, so that the server stops soon when asked.
bool readable(int fd, const std::atomic<bool>& stop)
{
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        // A timeout returns 0 and goes round to test the flag again, so a stop is noticed within
        // about 100 ms.
        const int n = ::poll(&p, 1, 100);
        if (n > 0)
            return true;
        if (n < 0)
            return false;
    }
    return false;
}

// TCP may deliver a message in pieces, so it reads on until size bytes are in. A closed
// connection, an error or a stop gives false.
bool readExactly(int fd, char* out, int size, const std::atomic<bool>& stop)
{
    int got = 0;
    while (got < size) {
        if (!readable(fd, stop))
            return false;
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return true;
}

quint32 bigEndian(const char* p) { return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(p)); }

// Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE and end the test
// process.
void send(int fd, const QByteArray& bytes) { (void)!::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL); }

// The length counts its own four bytes but not the type byte: a 4-byte body gives length 8 and 9
// bytes in all.
QByteArray message(char type, const QByteArray& body)
{
    QByteArray m(1, type);
    const quint32 length = qToBigEndian<quint32>(static_cast<quint32>(body.size() + 4));
    m.append(reinterpret_cast<const char*>(&length), 4);
    return m + body;
}

} // namespace

FakePgServer::FakePgServer(Mode mode) : m_mode(mode)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back for port().
    address.sin_port = 0;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 4);
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // Started last, since serve uses the listener at once.
    m_thread = std::thread([this] { serve(); });
}

FakePgServer::~FakePgServer()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

QByteArray FakePgServer::passwords() const
{
    QMutexLocker lock(&m_mutex);
    return m_passwords;
}

void FakePgServer::serve()
{
    while (readable(m_listener, m_stop)) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        if (m_mode == AskPassword)
            answer(client);
        else
            while (readable(client, m_stop) && ::recv(client, std::array<char, 256>{}.data(), 256, 0) > 0) {}
        ::close(client);
    }
}

void FakePgServer::answer(int client)
{
    // The start, after any requests for an encrypted channel, which are declined.
    for (;;) {
        char head[8];
        if (!readExactly(client, head, 8, m_stop))
            return;
        const quint32 length = bigEndian(head);
        const quint32 code = bigEndian(head + 4);
        // The length includes itself and the code, hence at least 8; the upper bound limits the
        // buffer allocated next.
        if (length < 8 || length > 10000)
            return;
        QByteArray rest(static_cast<int>(length - 8), '\0');
        if (!readExactly(client, rest.data(), rest.size(), m_stop))
            return;
        if (code == 80877103 || code == 80877104) { // SSLRequest, GSSENCRequest
            // The refusal is a bare byte without type or length, after which the client may send
            // its real start on the same connection.
            send(client, "N");
            continue;
        }
        break;
    }
    QByteArray cleartext(4, '\0');
    // Authentication code 3 asks for the password in clear text.
    cleartext[3] = 3;
    send(client, message('R', cleartext));
    char head[5];
    if (readExactly(client, head, 5, m_stop) && head[0] == 'p') {
        // For "abc" the length is 8, so the body is 4 bytes; the closing NUL is cut off below and
        // "abc" is stored with a line break.
        QByteArray body(static_cast<int>(bigEndian(head + 1) - 4), '\0');
        if (readExactly(client, body.data(), body.size(), m_stop)) {
            QMutexLocker lock(&m_mutex);
            m_passwords += body.left(body.indexOf('\0')) + '\n';
        }
    }
    static const char refusal[] = "SFATAL\0C28P01\0Mpassword authentication failed\0";
    send(client, message('E', QByteArray(refusal, sizeof refusal))); // the array's own NUL ends the fields
}
