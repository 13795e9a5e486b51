#pragma once
// The widget password prompt. A protected node (non-empty status.password, the lowercase
// hexadecimal MD5 of the password) asks before its action runs; a right answer grants the
// node's id on the user interface (the grant timer there locks it again later) and runs
// the action; a wrong one shows "Invalid password!" and keeps the prompt; cancelling
// runs nothing. A locked path row (ancestors protected) asks for the outermost required
// password, and its answer grants through setGrantedPassword, so ancestors sharing one
// password are all granted by this one prompt.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace veltra {

class UserInterface;
class WidgetNode;

// Lowercase hexadecimal MD5 of text (UTF-8).
std::string passwordDigest(std::string_view text);

class PasswordGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit PasswordGate(UserInterface* ui, QObject* parent = nullptr);

    // Runs action at once when the node is not protected (or already granted); else opens
    // the prompt for it. Answers whether a prompt opened. A prompt already open is
    // replaced (its action never runs).
    bool request(WidgetNode* node, std::function<void()> action);
    // The locked path row of a node whose ancestors are protected: prompts for the first
    // required password; runs action at once when none is required.
    bool requestParents(WidgetNode* node, std::function<void()> action);

    bool isOpen() const { return m_open; }
    QString title() const { return m_title; }
    QString error() const { return m_error; }
    const std::string& targetId() const { return m_targetId; }

    // Compares the digest of text with the stored one; answers whether it matched.
    Q_INVOKABLE bool submit(const QString& text);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    // A prompt was answered rightly (the node id that was granted, or the node whose
    // ancestors were).
    void granted(const QString& nodeId);

private:
    void openFor(WidgetNode* node, std::string digest, const std::string& label, bool parents,
                 std::function<void()> action);
    void reset();

    UserInterface* m_ui;
    bool m_open = false;
    bool m_parents = false;
    QString m_title;
    QString m_error;
    std::string m_digest;
    std::string m_targetId;
    QPointer<WidgetNode> m_node;
    std::function<void()> m_action;
};

}  // namespace veltra
