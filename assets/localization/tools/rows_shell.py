# Texts of the application shell: header, navigation and the application settings page.
# Order: English, ar-AE, cs-CS, de-DE, fr-FR, hi-IN, it-IT, ru-RU, te-IN, tr-TR, zh-CN.
ROWS = [
 ["Back", "رجوع", "Zpět", "Zurück", "Retour", "वापस", "Indietro", "Назад", "వెనుకకు", "Geri", "返回"],
 ["Log out", "تسجيل الخروج", "Odhlásit", "Abmelden", "Se déconnecter", "लॉग आउट", "Esci", "Выйти", "లాగ్ అవుట్", "Çıkış yap", "退出登录"],
 ["Language", "اللغة", "Jazyk", "Sprache", "Langue", "भाषा", "Lingua", "Язык", "భాష", "Dil", "语言"],
 ["Home", "الرئيسية", "Domů", "Startseite", "Accueil", "होम", "Casa", "Главная", "హోమ్", "Ana sayfa", "主页"],
 ["Functions", "الوظائف", "Funkce", "Funktionen", "Fonctions", "फ़ंक्शन", "Funzioni", "Функции", "ఫంక్షన్లు", "İşlevler", "功能"],
 ["Collapse menu", "طي القائمة", "Sbalit nabídku", "Menü einklappen", "Réduire le menu", "मेनू संक्षिप्त करें", "Comprimi menu", "Свернуть меню", "మెనూను కుదించు", "Menüyü daralt", "收起菜单"],
 ["Expand menu", "توسيع القائمة", "Rozbalit nabídku", "Menü ausklappen", "Développer le menu", "मेनू विस्तृत करें", "Espandi menu", "Развернуть меню", "మెనూను విస్తరించు", "Menüyü genişlet", "展开菜单"],
]
