#pragma once
// One of the user's shared palettes (colours or whites) as a grid of 7 columns and at
// least 4 rows. Edits go through the user interface, which drops alpha, appends for an
// index outside the list and saves the palette.
#include "model/tree/UserInterface.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

namespace veltra::lighting {

class SharedPaletteViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool temperature READ isTemperature CONSTANT)
    // [{index, color, record}]: the saved colours in order.
    Q_PROPERTY(QVariantList colors READ colors NOTIFY changed)
    Q_PROPERTY(int columns READ columns CONSTANT)
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    Q_PROPERTY(int cellCount READ cellCount NOTIFY changed)

public:
    SharedPaletteViewModel(UserInterface* ui, bool temperature, QObject* parent = nullptr);

    bool isTemperature() const { return m_temperature; }
    QVariantList colors() const;
    int columns() const;
    int rows() const;
    int cellCount() const;

    Q_INVOKABLE void add(const QVariantMap& color, int index = -1);
    Q_INVOKABLE void set(int index, const QVariantMap& color);
    Q_INVOKABLE void remove(int index);
    // The saved record at `index` (what a tap writes), or an empty map.
    Q_INVOKABLE QVariantMap record(int index) const;
    // The palette changed elsewhere (a storage notice): redraw.
    Q_INVOKABLE void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    int count() const;
    QPointer<UserInterface> m_ui;
    bool m_temperature = false;
};

}  // namespace veltra::lighting
