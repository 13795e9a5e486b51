import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The colour selector of saved colours and sequence steps: hue, saturation and
// brightness for a colour, brightness and temperature for a white, optionally a step
// duration (hours, minutes, seconds) and a delete button. It answers with a record of
// one group ({h, s, v} or {w, t}) and the duration in milliseconds.
Popup {
    id: selector

    // A LightViewModel: the preview colours and the light's temperature range.
    property var light: null
    property bool white: false
    property string heading: ""
    property bool withDuration: false
    property bool deletable: false
    readonly property real minKelvin: selector.light && selector.light.hasTemperatureRange ? selector.light.minTemperature : 2000
    readonly property real maxKelvin: selector.light && selector.light.hasTemperatureRange ? selector.light.maxTemperature : 6500

    signal accepted(var record, real durationMs)
    signal deleted()

    // Opens on a record ({h, s, v} or {w, t}, as `white` says) and a duration.
    function openWith(record, durationMs) {
        const r = record || {}
        hue.value = r.h || 0
        saturation.value = r.s !== undefined ? r.s : 100
        brightness.value = r.v !== undefined ? r.v : 100
        whiteLevel.value = r.w !== undefined ? r.w : 100
        kelvin.value = r.t ? r.t : selector.minKelvin
        const parts = selector.light ? selector.light.durationParts(durationMs || 0) : ({ hours: 0, minutes: 0, seconds: 0 })
        hours.value = parts.hours
        minutes.value = parts.minutes
        seconds.value = parts.seconds
        selector.open()
    }

    function record() {
        return selector.white ? { w: Math.round(whiteLevel.value), t: Math.round(kelvin.value) }
                              : { h: Math.round(hue.value), s: Math.round(saturation.value), v: Math.round(brightness.value) }
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: parent ? Math.min(parent.width - Theme.unit * 4, Theme.rem * 22) : Theme.rem * 22
    padding: Theme.unit * 3
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: Theme.outline
    }

    contentItem: ColumnLayout {
        spacing: Theme.unit

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: selector.heading
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontTitle
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "selectorPreview"
                width: Theme.rem * 2
                height: width
                radius: width / 2
                border.color: Theme.outline
                color: !selector.light ? "black"
                       : selector.white ? selector.light.whiteColor(whiteLevel.value, kelvin.value)
                                        : selector.light.hsvColor(hue.value, saturation.value, brightness.value)
            }
        }

        Label { visible: !selector.white; text: I18n.tr("Hue"); color: Theme.textMuted }
        Slider { id: hue; Layout.fillWidth: true; visible: !selector.white; from: 0; to: 359; stepSize: 1 }
        Label { visible: !selector.white; text: I18n.tr("Saturation"); color: Theme.textMuted }
        Slider { id: saturation; Layout.fillWidth: true; visible: !selector.white; from: 0; to: 100; stepSize: 1 }
        Label { visible: !selector.white; text: I18n.tr("Brightness"); color: Theme.textMuted }
        Slider { id: brightness; Layout.fillWidth: true; visible: !selector.white; from: 0; to: 100; stepSize: 1 }
        Label { visible: selector.white; text: I18n.tr("Temperature"); color: Theme.textMuted }
        Slider {
            id: kelvin
            Layout.fillWidth: true
            visible: selector.white
            from: selector.minKelvin
            to: selector.maxKelvin
            stepSize: 1
        }
        Label { visible: selector.white; text: I18n.tr("Brightness"); color: Theme.textMuted }
        Slider { id: whiteLevel; Layout.fillWidth: true; visible: selector.white; from: 0; to: 100; stepSize: 1 }

        Label { visible: selector.withDuration; text: I18n.tr("Duration:"); color: Theme.textMuted }
        RowLayout {
            visible: selector.withDuration
            spacing: Theme.unit
            SpinBox { id: hours; objectName: "durationHours"; from: 0; to: 23; editable: true }
            Text { text: I18n.tr("h"); color: Theme.textMuted }
            SpinBox { id: minutes; objectName: "durationMinutes"; from: 0; to: 59; editable: true }
            Text { text: I18n.tr("min"); color: Theme.textMuted }
            SpinBox { id: seconds; objectName: "durationSeconds"; from: 0; to: 59; editable: true }
            Text { text: I18n.tr("s"); color: Theme.textMuted }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.unit
            AppButton {
                visible: selector.deletable
                danger: true
                text: I18n.tr("Delete")
                onClicked: {
                    selector.deleted()
                    selector.close()
                }
            }
            Item { Layout.fillWidth: true }
            AppButton {
                text: I18n.tr("Cancel")
                onClicked: selector.close()
            }
            AppButton {
                primary: true
                text: I18n.tr("OK")
                onClicked: {
                    const duration = selector.light ? selector.light.durationMs(hours.value, minutes.value, seconds.value) : 0
                    selector.accepted(selector.record(), duration)
                    selector.close()
                }
            }
        }
    }
}
