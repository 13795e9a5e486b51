import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The switch's detail: one large vertical switch (the mode rule of the view model
// decides what a toggle writes).
ColumnLayout {
    id: detail

    property var viewModel: null
    property string label: ""
    readonly property var detailActions: [
        { renderId: "WidgetLabelAction" }, { renderId: "FavoriteAction" }, { renderId: "WidgetBackgroundAction" },
        { renderId: "WidgetScheduleEventsAction" }, { renderId: "WidgetStateTimerAction" },
        { renderId: "ActivityAction" }, { renderId: "WidgetNotificationAction" },
        { renderId: "WidgetHistoryAction" }, { renderId: "WidgetPhysicalButtonListAction" }
    ]

    spacing: Theme.unit * 2

    Switch {
        Layout.alignment: Qt.AlignHCenter
        enabled: detail.viewModel !== null && !detail.viewModel.readonly
        checked: detail.viewModel !== null && detail.viewModel.on
        text: checked ? I18n.tr("On") : I18n.tr("Off")
        scale: 1.6
        Layout.topMargin: Theme.unit * 2
        Layout.bottomMargin: Theme.unit * 2
        onToggled: detail.viewModel.setOn(checked)
    }
}
