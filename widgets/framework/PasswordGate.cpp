/*
 * Gates a node's action behind a password prompt. request and requestParents either run the action
 * at once or hand the expected digest, a title and the action to openFor, which stores them and
 * emits changed. submit hashes the typed text and compares it with the stored digest; on a match
 * it clears the prompt, records the grant on the user interface, emits granted and changed, then
 * runs the saved action. A failed submit or a cancel never runs the action, and only one prompt is
 * held at a time.
 */
#include "widgets/framework/PasswordGate.h"

#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"

#include <QCryptographicHash>

namespace veltra {

// Hashes the raw bytes of text with MD5 and returns its 32 lowercase hex characters, the form
// submit compares against.
std::string passwordDigest(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray(text.data(), qsizetype(text.size())),
                                                       QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}

namespace {

// Lowercases only A to F, so a stored digest written as "9E1F" compares equal to passwordDigest's
// "9e1f"; other characters stay as they are.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    return s;
}

QString promptTitle(const std::string& label) {
    // An empty label becomes "Unknown", so the title never ends at the prefix.
    return QStringLiteral("Password for: ") + (label.empty() ? QStringLiteral("Unknown") : QString::fromStdString(label));
}

}  // namespace

PasswordGate::PasswordGate(UserInterface* ui, QObject* parent) : QObject(parent), m_ui(ui) {}

bool PasswordGate::request(WidgetNode* node, std::function<void()> action) {
    // A null or unprotected node opens no prompt: the action runs at once and false says nothing
    // is pending.
    if (!node || !node->hasPassword()) {
        if (action) action();
        return false;
    }
    const json::value* stored = node->status().if_contains("password");
    openFor(node, std::string(stored->as_string()), node->label(), false, std::move(action));
    return true;
}

bool PasswordGate::requestParents(WidgetNode* node, std::function<void()> action) {
    const auto required = node ? node->requiredPasswords() : std::vector<PasswordLevel>{};
    if (required.empty()) {
        if (action) action();
        return false;
    }
    // The title names the outermost protected ancestor, whose password is the one checked; with no
    // user interface or no such widget the label is empty and the title reads "Unknown".
    WidgetNode* outermost = m_ui ? m_ui->getWidget(required.front().id) : nullptr;
    openFor(node, required.front().password, outermost ? outermost->label() : std::string(), true,
            std::move(action));
    return true;
}

void PasswordGate::openFor(WidgetNode* node, std::string digest, const std::string& label, bool parents,
                           std::function<void()> action) {
    // Overwrites any prompt already open, and its action is dropped without running.
    m_open = true;
    m_parents = parents;
    m_node = node;
    m_targetId = node->id();
    m_digest = lowered(std::move(digest));
    m_title = promptTitle(label);
    m_error.clear();
    m_action = std::move(action);
    Q_EMIT changed();
}

bool PasswordGate::submit(const QString& text) {
    if (!m_open) return false;
    // A wrong answer keeps the prompt and its action and shows the error, so the user may try
    // again.
    if (passwordDigest(text.toStdString()) != m_digest) {
        m_error = QStringLiteral("Invalid password!");
        Q_EMIT changed();
        return false;
    }
    // Copies what the grant and the action need before reset clears the members, so they keep this
    // prompt's values even if the action opens a new prompt.
    QPointer<WidgetNode> node = m_node;
    const std::string id = m_targetId;
    const bool parents = m_parents;
    std::function<void()> action = std::move(m_action);
    reset();
    // The grant comes first: the action may open a detail, which refuses locked nodes.
    if (m_ui) {
        // A parents prompt grants through the node and only while it still exists; a direct prompt
        // grants by its copied id.
        if (parents && node)
            m_ui->setGrantedPassword(node);
        else if (!parents)
            m_ui->setGrantedPasswordTarget(id);
    }
    Q_EMIT granted(QString::fromStdString(id));
    Q_EMIT changed();
    if (action) action();
    return true;
}

void PasswordGate::cancel() {
    if (!m_open) return;
    reset();
    Q_EMIT changed();
}

void PasswordGate::reset() {
    m_open = false;
    m_parents = false;
    m_title.clear();
    m_error.clear();
    m_digest.clear();
    m_targetId.clear();
    m_node.clear();
    m_action = nullptr;
}

}  // namespace veltra
