#pragma once
// The Rako room cell and detail: the active scene's name, the scene list with the "Off"
// entry last, the level slider and the "Store" button.
#include "widgets/lighting/RakoRoomBehavior.h"
#include "widgets/lighting/WidgetViewModel.h"

#include <QVariantList>

namespace veltra::lighting {

class RakoRoomViewModel : public WidgetViewModel {
    Q_OBJECT
    // The untranslated name; views translate it with the variant "rako".
    Q_PROPERTY(QString sceneName READ sceneName NOTIFY changed)
    Q_PROPERTY(qint64 currentScene READ currentScene NOTIFY changed)
    // [{id, name, active}], "Off" last.
    Q_PROPERTY(QVariantList scenes READ scenes NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    Q_PROPERTY(bool canStore READ canStore NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    RakoRoomViewModel(RakoRoomBehavior* behavior, json::object config, ViewOptions options = {}, QObject* parent = nullptr);

    QString sceneName() const;
    qint64 currentScene() const;
    QVariantList scenes() const;
    double level() const;
    bool canStore() const;
    bool isBusy() const { return m_pending > 0; }

    Q_INVOKABLE void runScene(qint64 id);
    Q_INVOKABLE void storeScene();
    Q_INVOKABLE void moveLevel(double position);
    Q_INVOKABLE void releaseLevel(double position);

Q_SIGNALS:
    void busyChanged();
    // A command failed; `text` is the server's message when it asked for it to be shown.
    void commandFailed(const QString& command, const QString& text);

private:
    RakoRoomBehavior* behavior() const { return static_cast<RakoRoomBehavior*>(baseBehavior()); }
    void track(const QString& command, PCancelable<json::value> pending);
    int m_pending = 0;
};

}  // namespace veltra::lighting
