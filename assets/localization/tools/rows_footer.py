# Texts of the custom footer: its chooser page and the choices for one slot.
# Order: English, ar-AE, cs-CS, de-DE, fr-FR, hi-IN, it-IT, ru-RU, te-IN, tr-TR, zh-CN.
ROWS = [
 ["Customize menu", "تخصيص القائمة", "Přizpůsobit nabídku", "Menü anpassen", "Personnaliser le menu", "मेनू अनुकूलित करें", "Personalizza menu", "Настроить меню", "మెనూను అనుకూలీకరించు", "Menüyü özelleştir", "自定义菜单"],
 ["Default", "افتراضي", "Výchozí", "Standard", "Par défaut", "डिफ़ॉल्ट", "Predefinito", "По умолчанию", "డిఫాల్ట్", "Varsayılan", "默认"],
 ["Hide", "إخفاء", "Skrýt", "Ausblenden", "Masquer", "छिपाएँ", "Nascondi", "Скрыть", "దాచు", "Gizle", "隐藏"],
]
