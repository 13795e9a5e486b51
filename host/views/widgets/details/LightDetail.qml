import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The colour and white light's detail: a preview of the colour and the power switch,
// the tabs "Color" and "White" (as the light's modes offer them) and their sub-tabs:
// RGB and HSB sliders, the hue palette, saved colours, sequences; temperature sliders,
// the temperature palette, saved whites. While a slider moves only the preview follows;
// the release writes. The chosen tabs are remembered in the node's data.
ColumnLayout {
    id: detail

    property var viewModel: null
    property string label: ""
    // The DetailFrameModel: remembered tabs and the shared palettes.
    property var frame: null
    readonly property var detailActions: [
        { renderId: "WidgetLabelAction" }, { renderId: "FavoriteAction" }, { renderId: "WidgetBackgroundAction" },
        { renderId: "WidgetScheduleEventsAction" }, { renderId: "WidgetStateTimerAction" },
        { renderId: "ActivityAction" }, { renderId: "WidgetNotificationAction" }
    ].concat(detail.viewModel && detail.viewModel.whiteOnly ? [{ renderId: "WidgetHistoryAction" }] : [])

    readonly property bool writable: detail.viewModel !== null && !detail.viewModel.readonly
    readonly property var tabs: detail.viewModel ? detail.viewModel.tabs : []
    property string tab: ""
    property string subTab: ""
    readonly property var subTabs: detail.viewModel && detail.tab.length > 0 ? detail.viewModel.subTabs(detail.tab) : []
    // What the preview shows while a slider moves; invalid: the light's own colour.
    property color preview: "transparent"
    property bool previewing: false

    function remembered(key) {
        const value = detail.frame ? detail.frame.nodeData(key) : undefined
        return typeof value === "string" ? value : ""
    }
    function chooseTab(tab) {
        detail.tab = tab
        if (detail.frame) detail.frame.setNodeData("activeDetailTab", tab)
        const key = tab === "white" ? "activeDetailTemperatureTab" : "activeDetailColorTab"
        const saved = detail.remembered(key)
        const subs = detail.viewModel ? detail.viewModel.subTabs(tab) : []
        detail.subTab = subs.indexOf(saved) >= 0 ? saved : (subs.length > 0 ? subs[0] : "")
    }
    function chooseSubTab(sub) {
        detail.subTab = sub
        if (detail.frame)
            detail.frame.setNodeData(detail.tab === "white" ? "activeDetailTemperatureTab" : "activeDetailColorTab", sub)
    }
    function restoreTabs() {
        if (!detail.viewModel) return
        chooseTab(detail.viewModel.initialTab(detail.remembered("activeDetailTab")))
    }
    function tabText(id) {
        switch (id) {
        case "color": return I18n.tr("Color")
        case "white": return I18n.tr("White")
        case "rgb": return "RGB"
        case "hsv": return "HSB"
        case "palette": return I18n.tr("Palette")
        case "fav": return I18n.tr("Favorites")
        case "seq": return I18n.tr("Sequences")
        case "temp": return I18n.tr("TEMPERATURE")
        case "temp-palette": return I18n.tr("Palette")
        case "temp-fav": return I18n.tr("Favorites")
        }
        return id
    }
    function showPreview(color) {
        detail.preview = color
        detail.previewing = true
    }
    function endPreview() { detail.previewing = false }

    onViewModelChanged: restoreTabs()
    onFrameChanged: restoreTabs()

    spacing: Theme.unit * 2

    RowLayout {
        Layout.fillWidth: true
        Rectangle {
            objectName: "lightPreview"
            Layout.preferredWidth: Theme.rem * 3
            Layout.preferredHeight: Theme.rem * 3
            radius: width / 2
            color: detail.previewing ? detail.preview : (detail.viewModel ? detail.viewModel.color : "black")
            border.color: Theme.outline
            SyncHalo {
                anchors.fill: parent
                radius: width / 2
                active: detail.viewModel !== null && detail.viewModel.syncingLight
            }
        }
        Item { Layout.fillWidth: true }
        Switch {
            objectName: "lightPower"
            visible: detail.viewModel !== null && detail.viewModel.hasPower
            enabled: detail.writable
            checked: detail.viewModel !== null && detail.viewModel.on
            onToggled: detail.viewModel.setOn(checked)
        }
    }

    TabBar {
        id: tabBar
        objectName: "lightTabs"
        Layout.fillWidth: true
        visible: detail.tabs.length > 1
        currentIndex: Math.max(0, detail.tabs.indexOf(detail.tab))
        Repeater {
            model: detail.tabs
            delegate: TabButton {
                required property string modelData
                objectName: "tab:" + modelData
                text: detail.tabText(modelData)
                onClicked: detail.chooseTab(modelData)
            }
        }
    }

    TabBar {
        objectName: "lightSubTabs"
        Layout.fillWidth: true
        currentIndex: Math.max(0, detail.subTabs.indexOf(detail.subTab))
        Repeater {
            model: detail.subTabs
            delegate: TabButton {
                required property string modelData
                objectName: "subTab:" + modelData
                text: detail.tabText(modelData)
                onClicked: detail.chooseSubTab(modelData)
            }
        }
    }

    Loader {
        id: page
        objectName: "lightPage"
        Layout.fillWidth: true
        sourceComponent: {
            switch (detail.subTab) {
            case "rgb": return rgbPage
            case "hsv": return hsvPage
            case "palette": return palettePage
            case "fav": return favouritesPage
            case "seq": return sequencesPage
            case "temp": return temperaturePage
            case "temp-palette": return temperaturePalettePage
            case "temp-fav": return whiteFavouritesPage
            }
            return null
        }
    }

    Component {
        id: rgbPage
        ColumnLayout {
            readonly property color current: detail.viewModel ? detail.viewModel.color : "black"
            function preview() { detail.showPreview(Qt.rgba(red.value / 255, green.value / 255, blue.value / 255, 1)) }
            function release(pressed) {
                if (pressed) return
                detail.endPreview()
                detail.viewModel.writeRgb(Math.round(red.value), Math.round(green.value), Math.round(blue.value))
            }
            Label { text: I18n.tr("Red"); color: Theme.textMuted }
            Slider { id: red; Layout.fillWidth: true; enabled: detail.writable; from: 0; to: 255; stepSize: 1
                     value: Math.round(parent.current.r * 255); onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
            Label { text: I18n.tr("Green"); color: Theme.textMuted }
            Slider { id: green; Layout.fillWidth: true; enabled: detail.writable; from: 0; to: 255; stepSize: 1
                     value: Math.round(parent.current.g * 255); onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
            Label { text: I18n.tr("Blue"); color: Theme.textMuted }
            Slider { id: blue; Layout.fillWidth: true; enabled: detail.writable; from: 0; to: 255; stepSize: 1
                     value: Math.round(parent.current.b * 255); onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
        }
    }

    Component {
        id: hsvPage
        ColumnLayout {
            function preview() { detail.showPreview(detail.viewModel.hsvColor(hue.value, saturation.value, brightness.value)) }
            function release(pressed) {
                if (pressed) return
                detail.endPreview()
                detail.viewModel.writeHsv(Math.round(hue.value), Math.round(saturation.value), Math.round(brightness.value))
            }
            Label { text: I18n.tr("Hue"); color: Theme.textMuted }
            Slider { id: hue; Layout.fillWidth: true; enabled: detail.writable; from: 0; to: 359; stepSize: 1
                     value: detail.viewModel ? detail.viewModel.hue : 0; onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
            Label { text: I18n.tr("Saturation"); color: Theme.textMuted }
            Slider { id: saturation; Layout.fillWidth: true; enabled: detail.writable; from: 0; to: 100; stepSize: 1
                     value: detail.viewModel ? detail.viewModel.saturation : 0; onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
            Label { text: I18n.tr("Brightness"); color: Theme.textMuted }
            Slider { id: brightness; Layout.fillWidth: true; enabled: detail.writable; from: 0; to: 100; stepSize: 1
                     value: detail.viewModel ? detail.viewModel.brightness : 0; onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
        }
    }

    Component {
        id: palettePage
        ColumnLayout {
            id: huePalette
            property real hue: detail.viewModel ? detail.viewModel.hue : 0
            readonly property var shades: detail.viewModel ? detail.viewModel.hueShades(huePalette.hue) : []
            Label { text: I18n.tr("Hue"); color: Theme.textMuted }
            Slider { Layout.fillWidth: true; from: 0; to: 359; stepSize: 1; value: huePalette.hue; onMoved: huePalette.hue = value }
            ShadeGrid {
                Layout.fillWidth: true
                shades: huePalette.shades
                enabled: detail.writable
                onPicked: index => detail.viewModel.pickHueShade(huePalette.hue, index)
            }
        }
    }

    Component {
        id: temperaturePage
        ColumnLayout {
            readonly property bool ranged: detail.viewModel !== null && detail.viewModel.hasTemperatureRange
            function preview() { detail.showPreview(detail.viewModel.whiteColor(level.value, ranged ? kelvin.value : detail.viewModel.minTemperature)) }
            function release(pressed) {
                if (pressed) return
                detail.endPreview()
                detail.viewModel.writeTemperature(Math.round(level.value), ranged ? Math.round(kelvin.value) : undefined)
            }
            Label { visible: parent.ranged; text: I18n.tr("Temperature"); color: Theme.textMuted }
            Slider { id: kelvin; Layout.fillWidth: true; visible: parent.ranged; enabled: detail.writable; stepSize: 1
                     from: detail.viewModel ? detail.viewModel.minTemperature : 0
                     to: detail.viewModel ? detail.viewModel.maxTemperature : 1
                     value: detail.viewModel ? Math.max(detail.viewModel.temperature, detail.viewModel.minTemperature) : 0
                     onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
            Label { text: I18n.tr("Brightness"); color: Theme.textMuted }
            Slider { id: level; Layout.fillWidth: true; enabled: detail.writable; from: 0; to: 100; stepSize: 1
                     value: detail.viewModel ? detail.viewModel.whiteBrightness : 0
                     onMoved: parent.preview(); onPressedChanged: parent.release(pressed) }
        }
    }

    Component {
        id: temperaturePalettePage
        ColumnLayout {
            id: whites
            property real position: 0
            readonly property real kelvin: detail.viewModel ? detail.viewModel.temperatureAt(whites.position) : 0
            readonly property var strip: detail.viewModel ? detail.viewModel.temperatureStrip : []
            // The strip's colours under a slider that moves the shown temperature only.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.rem * 2
                Row {
                    id: stripRow
                    anchors.fill: parent
                    Repeater {
                        model: whites.strip
                        delegate: Rectangle {
                            required property var modelData
                            width: stripRow.width / Math.max(1, whites.strip.length)
                            height: stripRow.height
                            color: modelData
                        }
                    }
                }
                Slider {
                    anchors.fill: parent
                    from: 0
                    to: 1
                    value: whites.position
                    onMoved: whites.position = value
                    background: Item {}
                }
            }
            ShadeGrid {
                Layout.fillWidth: true
                shades: detail.viewModel ? detail.viewModel.temperatureShades(whites.kelvin) : []
                enabled: detail.writable
                onPicked: index => detail.viewModel.pickTemperatureShade(whites.kelvin, index)
            }
            Component.onCompleted: {
                const vm = detail.viewModel
                if (vm && vm.hasTemperatureRange && vm.maxTemperature > vm.minTemperature)
                    whites.position = Math.min(1, Math.max(0, (vm.temperature - vm.minTemperature) / (vm.maxTemperature - vm.minTemperature)))
            }
        }
    }

    Component {
        id: favouritesPage
        SavedColors {
            shared: detail.frame ? detail.frame.hsvPalette : null
            light: detail.viewModel
            white: false
        }
    }

    Component {
        id: whiteFavouritesPage
        SavedColors {
            shared: detail.frame ? detail.frame.temperaturePalette : null
            light: detail.viewModel
            white: true
        }
    }

    Component {
        id: sequencesPage
        SequenceList {
            light: detail.viewModel
            nodeLabel: detail.label
        }
    }
}
