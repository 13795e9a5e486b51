"""Texts of the detail action editors, the cell error frame and the failure page."""
# Order: English, ar-AE, cs-CS, de-DE, fr-FR, hi-IN, it-IT, ru-RU, te-IN, tr-TR, zh-CN
ROWS = [
 ["Bug report", "الإبلاغ عن خطأ", "Nahlásit chybu", "Fehlerbericht", "Signaler un bug", "बग रिपोर्ट", "Segnala un bug", "Сообщить об ошибке", "బగ్ నివేదిక", "Hata bildir", "错误报告"],
 ["No background", "بدون خلفية", "Bez pozadí", "Kein Hintergrund", "Aucun arrière-plan", "कोई पृष्ठभूमि नहीं", "Nessuno sfondo", "Без фона", "నేపథ్యం లేదు", "Arka plan yok", "无背景"],
 ["Something went wrong", "حدث خطأ ما", "Něco se pokazilo", "Etwas ist schiefgelaufen", "Un problème est survenu", "कुछ गलत हो गया", "Qualcosa è andato storto", "Что-то пошло не так", "ఏదో తప్పు జరిగింది", "Bir şeyler ters gitti", "出错了"],
]
