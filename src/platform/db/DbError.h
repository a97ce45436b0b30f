#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// A failure of the data-access layer or of the server. what() is the message a user would read:
// the server's own text where the server produced one.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace db
