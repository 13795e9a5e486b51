#!/usr/bin/env python3
"""Source table of the interface texts: each row is the English text followed by its
translations in the order of LANGS. Running it rewrites the dictionaries beside it
(../dictionaries/<locale>.json). Texts with per-context variants are in VARIANTS. Rows of
one area of the program may also live in a module beside this one named rows_<area>.py
defining ROWS in the same form; they are added after these."""
import importlib.util
import json
import pathlib

LANGS = ["ar-AE", "cs-CS", "de-DE", "fr-FR", "hi-IN", "it-IT", "ru-RU", "te-IN", "tr-TR", "zh-CN"]

ROWS = [
 ["ADD ACCOUNT", "إضافة حساب", "PŘIDAT ÚČET", "KONTO HINZUFÜGEN", "AJOUTER UN COMPTE", "खाता जोड़ें", "AGGIUNGI ACCOUNT", "ДОБАВИТЬ АККАУНТ", "ఖాతాను జోడించండి", "HESAP EKLE", "添加账户"],
 ["Account name (optional)", "اسم الحساب (اختياري)", "Název účtu (nepovinné)", "Kontoname (optional)", "Nom du compte (facultatif)", "खाते का नाम (वैकल्पिक)", "Nome account (facoltativo)", "Имя аккаунта (необязательно)", "ఖాతా పేరు (ఐచ్ఛికం)", "Hesap adı (isteğe bağlı)", "账户名称（可选）"],
 ["Account name", "اسم الحساب", "Název účtu", "Kontoname", "Nom du compte", "खाते का नाम", "Nome account", "Имя аккаунта", "ఖాతా పేరు", "Hesap adı", "账户名称"],
 ["CANCEL", "إلغاء", "ZRUŠIT", "ABBRECHEN", "ANNULER", "रद्द करें", "ANNULLA", "ОТМЕНА", "రద్దు చేయి", "İPTAL", "取消"],
 ["DEMO", "عرض تجريبي", "UKÁZKA", "DEMO", "DÉMO", "डेमो", "DEMO", "ДЕМО", "డెమో", "DEMO", "演示"],
 ["Drop QR here", "أفلت رمز QR هنا", "Sem přetáhněte QR kód", "QR-Code hier ablegen", "Déposez le QR code ici", "QR कोड यहाँ छोड़ें", "Trascina qui il QR", "Перетащите QR-код сюда", "QR కోడ్‌ను ఇక్కడ వదలండి", "QR kodunu buraya bırakın", "将二维码拖放到此处"],
 ["Edit user", "تعديل المستخدم", "Upravit uživatele", "Benutzer bearbeiten", "Modifier l'utilisateur", "उपयोगकर्ता संपादित करें", "Modifica utente", "Изменить пользователя", "వినియోగదారుని సవరించండి", "Kullanıcıyı düzenle", "编辑用户"],
 ["Failed to restore user!", "فشل استعادة المستخدم!", "Obnovení uživatele se nezdařilo!", "Benutzer konnte nicht wiederhergestellt werden!", "Échec de la restauration de l'utilisateur !", "उपयोगकर्ता को पुनर्स्थापित करने में विफल!", "Ripristino dell'utente non riuscito!", "Не удалось восстановить пользователя!", "వినియోగదారుని పునరుద్ధరించడం విఫలమైంది!", "Kullanıcı geri yüklenemedi!", "恢复用户失败！"],
 ["Favorite", "المفضلة", "Oblíbené", "Favorit", "Favori", "पसंदीदा", "Preferito", "Избранное", "ఇష్టమైనది", "Favori", "收藏"],
 ["Floor-plan pages", "صفحات المخططات", "Stránky s půdorysy", "Grundrissseiten", "Pages de plans", "फ़्लोर-प्लान पृष्ठ", "Pagine con planimetrie", "Страницы с планами этажей", "ఫ్లోర్-ప్లాన్ పేజీలు", "Kat planı sayfaları", "平面图页面"],
 ["HIDE", "إخفاء", "SKRÝT", "AUSBLENDEN", "MASQUER", "छिपाएँ", "NASCONDI", "СКРЫТЬ", "దాచు", "GİZLE", "隐藏"],
 ["Insert shared PIN", "أدخل رمز PIN المشترك", "Zadejte sdílený PIN", "Geteilte PIN eingeben", "Saisissez le code PIN partagé", "साझा PIN दर्ज करें", "Inserisci il PIN condiviso", "Введите общий PIN-код", "షేర్ చేసిన PIN ను నమోదు చేయండి", "Paylaşılan PIN'i girin", "输入共享 PIN"],
 ["LOG OUT", "تسجيل الخروج", "ODHLÁSIT", "ABMELDEN", "SE DÉCONNECTER", "लॉग आउट", "ESCI", "ВЫЙТИ", "లాగ్ అవుట్", "ÇIKIŞ YAP", "退出登录"],
 ["LOGIN WITH CODE", "تسجيل الدخول بالرمز", "PŘIHLÁSIT KÓDEM", "MIT CODE ANMELDEN", "CONNEXION AVEC CODE", "कोड से लॉगिन करें", "ACCEDI CON CODICE", "ВОЙТИ ПО КОДУ", "కోడ్‌తో లాగిన్", "KODLA GİRİŞ", "使用代码登录"],
 ["LOGIN", "تسجيل الدخول", "PŘIHLÁSIT", "ANMELDEN", "CONNEXION", "लॉगिन", "ACCEDI", "ВОЙТИ", "లాగిన్", "GİRİŞ", "登录"],
 ["Logged in", "تم تسجيل الدخول", "Přihlášen", "Angemeldet", "Connecté", "लॉग इन है", "Connesso", "Выполнен вход", "లాగిన్ అయ్యారు", "Giriş yapıldı", "已登录"],
 ["Login code", "رمز تسجيل الدخول", "Přihlašovací kód", "Anmeldecode", "Code de connexion", "लॉगिन कोड", "Codice di accesso", "Код входа", "లాగిన్ కోడ్", "Giriş kodu", "登录代码"],
 ["Login with code", "تسجيل الدخول بالرمز", "Přihlášení kódem", "Mit Code anmelden", "Connexion avec un code", "कोड से लॉगिन", "Accesso con codice", "Вход по коду", "కోడ్‌తో లాగిన్", "Kodla giriş", "使用代码登录"],
 ["OK", "موافق", "OK", "OK", "OK", "ठीक है", "OK", "ОК", "సరే", "Tamam", "确定"],
 ["Or choose a picture of the QR code, or drop it onto the login page.", "أو اختر صورة لرمز QR، أو أفلتها على صفحة تسجيل الدخول.", "Nebo vyberte obrázek QR kódu, případně ho přetáhněte na přihlašovací stránku.", "Oder wählen Sie ein Bild des QR-Codes oder ziehen Sie es auf die Anmeldeseite.", "Ou choisissez une image du QR code, ou déposez-la sur la page de connexion.", "या QR कोड की तस्वीर चुनें, या उसे लॉगिन पृष्ठ पर छोड़ें।", "Oppure scegli un'immagine del codice QR o trascinala nella pagina di accesso.", "Или выберите изображение QR-кода либо перетащите его на страницу входа.", "లేదా QR కోడ్ చిత్రాన్ని ఎంచుకోండి, లేదా దాన్ని లాగిన్ పేజీపై వదలండి.", "Ya da QR kodunun bir resmini seçin veya giriş sayfasına bırakın.", "或选择二维码图片，或将其拖放到登录页面。"],
 ["PICTURE…", "صورة…", "OBRÁZEK…", "BILD…", "IMAGE…", "चित्र…", "IMMAGINE…", "ИЗОБРАЖЕНИЕ…", "చిత్రం…", "RESİM…", "图片…"],
 ["Phone", "هاتف", "Telefon", "Telefon", "Téléphone", "फ़ोन", "Telefono", "Телефон", "ఫోన్", "Telefon", "手机"],
 ["Picture of a QR code", "صورة رمز QR", "Obrázek QR kódu", "Bild eines QR-Codes", "Image d'un QR code", "QR कोड की तस्वीर", "Immagine di un codice QR", "Изображение QR-кода", "QR కోడ్ చిత్రం", "QR kodu resmi", "二维码图片"],
 ["Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "الصور (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "Obrázky (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "Bilder (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "चित्र (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "Immagini (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "Изображения (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "చిత్రాలు (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "Resimler (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"],
 ["QR Code", "رمز QR", "QR kód", "QR-Code", "QR code", "QR कोड", "Codice QR", "QR-код", "QR కోడ్", "QR Kodu", "二维码"],
 ["RETRY", "إعادة المحاولة", "ZKUSIT ZNOVU", "ERNEUT VERSUCHEN", "RÉESSAYER", "फिर से प्रयास करें", "RIPROVA", "ПОВТОРИТЬ", "మళ్ళీ ప్రయత్నించు", "TEKRAR DENE", "重试"],
 ["Remove account", "إزالة الحساب", "Odebrat účet", "Konto entfernen", "Supprimer le compte", "खाता हटाएँ", "Rimuovi account", "Удалить аккаунт", "ఖాతాను తొలగించండి", "Hesabı kaldır", "删除账户"],
 ["SAVE", "حفظ", "ULOŽIT", "SPEICHERN", "ENREGISTRER", "सहेजें", "SALVA", "СОХРАНИТЬ", "సేవ్ చేయి", "KAYDET", "保存"],
 ["SEARCH", "بحث", "HLEDAT", "SUCHEN", "RECHERCHER", "खोजें", "CERCA", "ПОИСК", "వెతుకు", "ARA", "搜索"],
 ["SHARE", "مشاركة", "SDÍLET", "TEILEN", "PARTAGER", "साझा करें", "CONDIVIDI", "ПОДЕЛИТЬСЯ", "షేర్ చేయి", "PAYLAŞ", "分享"],
 ["Search", "بحث", "Hledat", "Suchen", "Rechercher", "खोजें", "Cerca", "Поиск", "వెతకండి", "Ara", "搜索"],
 ["Server IP Address", "عنوان IP للخادم", "IP adresa serveru", "IP-Adresse des Servers", "Adresse IP du serveur", "सर्वर का IP पता", "Indirizzo IP del server", "IP-адрес сервера", "సర్వర్ IP చిరునామా", "Sunucu IP adresi", "服务器 IP 地址"],
 ["Session expired", "انتهت الجلسة", "Relace vypršela", "Sitzung abgelaufen", "Session expirée", "सत्र समाप्त हो गया", "Sessione scaduta", "Сеанс истёк", "సెషన్ గడువు ముగిసింది", "Oturumun süresi doldu", "会话已过期"],
 ["Settings", "الإعدادات", "Nastavení", "Einstellungen", "Paramètres", "सेटिंग्स", "Impostazioni", "Настройки", "సెట్టింగ్‌లు", "Ayarlar", "设置"],
 ["Starting failed", "فشل البدء", "Spuštění se nezdařilo", "Start fehlgeschlagen", "Échec du démarrage", "शुरू करना विफल रहा", "Avvio non riuscito", "Не удалось запустить", "ప్రారంభం విఫలమైంది", "Başlatma başarısız", "启动失败"],
 ["Starting…", "جارٍ البدء…", "Spouštění…", "Wird gestartet…", "Démarrage…", "शुरू हो रहा है…", "Avvio…", "Запуск…", "ప్రారంభమవుతోంది…", "Başlatılıyor…", "正在启动…"],
 ["Tablet", "جهاز لوحي", "Tablet", "Tablet", "Tablette", "टैबलेट", "Tablet", "Планшет", "టాబ్లెట్", "Tablet", "平板"],
 ["The installation's pages are not available in this version yet.", "صفحات التثبيت غير متاحة في هذا الإصدار بعد.", "Stránky instalace zatím v této verzi nejsou k dispozici.", "Die Seiten der Anlage sind in dieser Version noch nicht verfügbar.", "Les pages de l'installation ne sont pas encore disponibles dans cette version.", "इस संस्करण में इंस्टॉलेशन के पृष्ठ अभी उपलब्ध नहीं हैं।", "Le pagine dell'impianto non sono ancora disponibili in questa versione.", "Страницы установки пока недоступны в этой версии.", "ఈ వెర్షన్‌లో ఇన్‌స్టలేషన్ పేజీలు ఇంకా అందుబాటులో లేవు.", "Kurulumun sayfaları bu sürümde henüz kullanılamıyor.", "此版本暂不提供安装的页面。"],
 ["This device's session has expired", "انتهت جلسة هذا الجهاز", "Relace tohoto zařízení vypršela", "Die Sitzung dieses Geräts ist abgelaufen", "La session de cet appareil a expiré", "इस डिवाइस का सत्र समाप्त हो गया है", "La sessione di questo dispositivo è scaduta", "Сеанс этого устройства истёк", "ఈ పరికరం సెషన్ గడువు ముగిసింది", "Bu cihazın oturumunun süresi doldu", "此设备的会话已过期"],
 ["Tiles in a grid", "مربعات في شبكة", "Dlaždice v mřížce", "Kacheln im Raster", "Tuiles en grille", "ग्रिड में टाइलें", "Riquadri in griglia", "Плитки в сетке", "గ్రిడ్‌లో టైల్స్", "Izgarada kutucuklar", "网格磁贴"],
 ["Try the demo", "جرّب العرض التجريبي", "Vyzkoušejte ukázku", "Demo ausprobieren", "Essayer la démo", "डेमो आज़माएँ", "Prova la demo", "Попробовать демо", "డెమోను ప్రయత్నించండి", "Demoyu deneyin", "试用演示"],
 ["Version %1", "الإصدار %1", "Verze %1", "Version %1", "Version %1", "संस्करण %1", "Versione %1", "Версия %1", "వెర్షన్ %1", "Sürüm %1", "版本 %1"],
 ["Pending authorization", "بانتظار التفويض", "Čeká na autorizaci", "Autorisierung ausstehend", "Autorisation en attente", "प्राधिकरण लंबित", "Autorizzazione in attesa", "Ожидание авторизации", "అధికారం పెండింగ్‌లో ఉంది", "Yetkilendirme bekleniyor", "等待授权"],
 ["Server missing!", "الخادم غير موجود!", "Server chybí!", "Server fehlt!", "Serveur introuvable !", "सर्वर नहीं मिला!", "Server mancante!", "Сервер не найден!", "సర్వర్ కనిపించలేదు!", "Sunucu bulunamadı!", "服务器缺失！"],
 ["Cloud unreachable", "تعذر الوصول إلى السحابة", "Cloud je nedostupný", "Cloud nicht erreichbar", "Cloud injoignable", "क्लाउड तक पहुँच नहीं", "Cloud non raggiungibile", "Облако недоступно", "క్లౌడ్ అందుబాటులో లేదు", "Buluta ulaşılamıyor", "无法访问云端"],
 ["Waiting for server connection...", "بانتظار الاتصال بالخادم...", "Čekání na připojení k serveru...", "Warten auf Serververbindung...", "En attente de connexion au serveur...", "सर्वर कनेक्शन की प्रतीक्षा...", "In attesa di connessione al server...", "Ожидание подключения к серверу...", "సర్వర్ కనెక్షన్ కోసం వేచి ఉంది...", "Sunucu bağlantısı bekleniyor...", "正在等待服务器连接..."],
 ["Connection failed!", "فشل الاتصال!", "Připojení se nezdařilo!", "Verbindung fehlgeschlagen!", "Échec de la connexion !", "कनेक्शन विफल!", "Connessione non riuscita!", "Ошибка подключения!", "కనెక్షన్ విఫలమైంది!", "Bağlantı başarısız!", "连接失败！"],
 ["Connection failed after maximum retries!", "فشل الاتصال بعد الحد الأقصى من المحاولات!", "Připojení se nezdařilo ani po maximálním počtu pokusů!", "Verbindung nach maximaler Anzahl von Versuchen fehlgeschlagen!", "Échec de la connexion après le nombre maximal de tentatives !", "अधिकतम प्रयासों के बाद भी कनेक्शन विफल!", "Connessione non riuscita dopo il numero massimo di tentativi!", "Не удалось подключиться после максимального числа попыток!", "గరిష్ఠ ప్రయత్నాల తర్వాత కనెక్షన్ విఫలమైంది!", "Azami deneme sayısından sonra bağlantı başarısız!", "达到最大重试次数后连接失败！"],
 ["Connection timed out!", "انتهت مهلة الاتصال!", "Časový limit připojení vypršel!", "Zeitüberschreitung der Verbindung!", "Délai de connexion dépassé !", "कनेक्शन का समय समाप्त!", "Connessione scaduta!", "Время ожидания подключения истекло!", "కనెక్షన్ సమయం ముగిసింది!", "Bağlantı zaman aşımına uğradı!", "连接超时！"],
 ["Incompatible QR version!", "إصدار QR غير متوافق!", "Nekompatibilní verze QR kódu!", "Inkompatible QR-Version!", "Version de QR incompatible !", "असंगत QR संस्करण!", "Versione QR non compatibile!", "Несовместимая версия QR-кода!", "అననుకూల QR వెర్షన్!", "Uyumsuz QR sürümü!", "二维码版本不兼容！"],
 ["Invalid QR type!", "نوع QR غير صالح!", "Neplatný typ QR kódu!", "Ungültiger QR-Typ!", "Type de QR non valide !", "अमान्य QR प्रकार!", "Tipo di QR non valido!", "Недопустимый тип QR-кода!", "చెల్లని QR రకం!", "Geçersiz QR türü!", "二维码类型无效！"],
 ["Invalid QR!", "رمز QR غير صالح!", "Neplatný QR kód!", "Ungültiger QR-Code!", "QR code non valide !", "अमान्य QR!", "QR non valido!", "Недопустимый QR-код!", "చెల్లని QR!", "Geçersiz QR!", "二维码无效！"],
 ["User is disabled!", "المستخدم معطل!", "Uživatel je zakázán!", "Benutzer ist deaktiviert!", "L'utilisateur est désactivé !", "उपयोगकर्ता अक्षम है!", "Utente disattivato!", "Пользователь отключён!", "వినియోగదారు నిలిపివేయబడ్డారు!", "Kullanıcı devre dışı!", "用户已被禁用！"],
 ["Unauthorized!", "غير مصرح!", "Neoprávněno!", "Nicht autorisiert!", "Non autorisé !", "अनधिकृत!", "Non autorizzato!", "Нет доступа!", "అనధికారం!", "Yetkisiz!", "未授权！"],
 ["Invalid User!", "مستخدم غير صالح!", "Neplatný uživatel!", "Ungültiger Benutzer!", "Utilisateur non valide !", "अमान्य उपयोगकर्ता!", "Utente non valido!", "Недопустимый пользователь!", "చెల్లని వినియోగదారు!", "Geçersiz kullanıcı!", "用户无效！"],
 ["Unauthorized login!", "تسجيل دخول غير مصرح به!", "Neoprávněné přihlášení!", "Nicht autorisierte Anmeldung!", "Connexion non autorisée !", "अनधिकृत लॉगिन!", "Accesso non autorizzato!", "Несанкционированный вход!", "అనధికార లాగిన్!", "Yetkisiz giriş!", "未授权的登录！"],
 ["Empty User Interface!", "واجهة المستخدم فارغة!", "Prázdné uživatelské rozhraní!", "Leere Benutzeroberfläche!", "Interface utilisateur vide !", "खाली उपयोगकर्ता इंटरफ़ेस!", "Interfaccia utente vuota!", "Пустой интерфейс пользователя!", "ఖాళీ యూజర్ ఇంటర్‌ఫేస్!", "Boş kullanıcı arayüzü!", "用户界面为空！"],
 ["Outdated User Interface version!", "إصدار واجهة المستخدم قديم!", "Zastaralá verze uživatelského rozhraní!", "Veraltete Version der Benutzeroberfläche!", "Version de l'interface utilisateur obsolète !", "पुराना उपयोगकर्ता इंटरफ़ेस संस्करण!", "Versione dell'interfaccia utente obsoleta!", "Устаревшая версия интерфейса пользователя!", "పాత యూజర్ ఇంటర్‌ఫేస్ వెర్షన్!", "Eski kullanıcı arayüzü sürümü!", "用户界面版本过旧！"],
 ["Invalid User Interface!", "واجهة مستخدم غير صالحة!", "Neplatné uživatelské rozhraní!", "Ungültige Benutzeroberfläche!", "Interface utilisateur non valide !", "अमान्य उपयोगकर्ता इंटरफ़ेस!", "Interfaccia utente non valida!", "Недопустимый интерфейс пользователя!", "చెల్లని యూజర్ ఇంటర్‌ఫేస్!", "Geçersiz kullanıcı arayüzü!", "用户界面无效！"],
 ["Unknown error!", "خطأ غير معروف!", "Neznámá chyba!", "Unbekannter Fehler!", "Erreur inconnue !", "अज्ञात त्रुटि!", "Errore sconosciuto!", "Неизвестная ошибка!", "తెలియని లోపం!", "Bilinmeyen hata!", "未知错误！"],
 ["Unknown error", "خطأ غير معروف", "Neznámá chyba", "Unbekannter Fehler", "Erreur inconnue", "अज्ञात त्रुटि", "Errore sconosciuto", "Неизвестная ошибка", "తెలియని లోపం", "Bilinmeyen hata", "未知错误"],
 ["Unknown QR error", "خطأ QR غير معروف", "Neznámá chyba QR kódu", "Unbekannter QR-Fehler", "Erreur de QR inconnue", "अज्ञात QR त्रुटि", "Errore QR sconosciuto", "Неизвестная ошибка QR-кода", "తెలియని QR లోపం", "Bilinmeyen QR hatası", "未知二维码错误"],
 ["Error!", "خطأ!", "Chyba!", "Fehler!", "Erreur !", "त्रुटि!", "Errore!", "Ошибка!", "లోపం!", "Hata!", "错误！"],
 ["Network error!", "خطأ في الشبكة!", "Chyba sítě!", "Netzwerkfehler!", "Erreur réseau !", "नेटवर्क त्रुटि!", "Errore di rete!", "Ошибка сети!", "నెట్‌వర్క్ లోపం!", "Ağ hatası!", "网络错误！"],
 ["PIN required!", "رمز PIN مطلوب!", "Vyžadován PIN!", "PIN erforderlich!", "Code PIN requis !", "PIN आवश्यक है!", "PIN richiesto!", "Требуется PIN-код!", "PIN అవసరం!", "PIN gerekli!", "需要 PIN！"],
 ["Invalid PIN!", "رمز PIN غير صالح!", "Neplatný PIN!", "Ungültige PIN!", "Code PIN non valide !", "अमान्य PIN!", "PIN non valido!", "Неверный PIN-код!", "చెల్లని PIN!", "Geçersiz PIN!", "PIN 无效！"],
 ["Ask an administrator to allow this device.", "اطلب من المسؤول السماح لهذا الجهاز.", "Požádejte správce o povolení tohoto zařízení.", "Bitten Sie einen Administrator, dieses Gerät zuzulassen.", "Demandez à un administrateur d'autoriser cet appareil.", "इस डिवाइस को अनुमति देने के लिए व्यवस्थापक से कहें।", "Chiedi a un amministratore di autorizzare questo dispositivo.", "Попросите администратора разрешить это устройство.", "ఈ పరికరాన్ని అనుమతించమని నిర్వాహకుడిని అడగండి.", "Bu cihaza izin vermesi için bir yöneticiye başvurun.", "请让管理员允许此设备。"],
 ["Optimizing", "جارٍ التحسين", "Optimalizace", "Optimierung", "Optimisation", "अनुकूलन हो रहा है", "Ottimizzazione", "Оптимизация", "ఆప్టిమైజ్ అవుతోంది", "İyileştiriliyor", "正在优化"],
 ["Authenticating", "جارٍ المصادقة", "Ověřování", "Authentifizierung", "Authentification", "प्रमाणीकरण हो रहा है", "Autenticazione", "Проверка подлинности", "ప్రామాణీకరిస్తోంది", "Kimlik doğrulanıyor", "正在验证身份"],
 ["Waiting for server", "بانتظار الخادم", "Čekání na server", "Warten auf Server", "En attente du serveur", "सर्वर की प्रतीक्षा", "In attesa del server", "Ожидание сервера", "సర్వర్ కోసం వేచి ఉంది", "Sunucu bekleniyor", "正在等待服务器"],
 ["Waiting for server response", "بانتظار رد الخادم", "Čekání na odpověď serveru", "Warten auf Serverantwort", "En attente de la réponse du serveur", "सर्वर के उत्तर की प्रतीक्षा", "In attesa della risposta del server", "Ожидание ответа сервера", "సర్వర్ ప్రతిస్పందన కోసం వేచి ఉంది", "Sunucu yanıtı bekleniyor", "正在等待服务器响应"],
 ["Loading", "جارٍ التحميل", "Načítání", "Wird geladen", "Chargement", "लोड हो रहा है", "Caricamento", "Загрузка", "లోడ్ అవుతోంది", "Yükleniyor", "正在加载"],
 ["Loading...", "جارٍ التحميل...", "Načítání...", "Wird geladen...", "Chargement...", "लोड हो रहा है...", "Caricamento...", "Загрузка...", "లోడ్ అవుతోంది...", "Yükleniyor...", "正在加载..."],
 ["Loading assets", "جارٍ تحميل الموارد", "Načítání prostředků", "Ressourcen werden geladen", "Chargement des ressources", "संसाधन लोड हो रहे हैं", "Caricamento delle risorse", "Загрузка ресурсов", "వనరులు లోడ్ అవుతున్నాయి", "Varlıklar yükleniyor", "正在加载资源"],
 ["Loading data", "جارٍ تحميل البيانات", "Načítání dat", "Daten werden geladen", "Chargement des données", "डेटा लोड हो रहा है", "Caricamento dei dati", "Загрузка данных", "డేటా లోడ్ అవుతోంది", "Veriler yükleniyor", "正在加载数据"],
 ["Loading interface", "جارٍ تحميل الواجهة", "Načítání rozhraní", "Oberfläche wird geladen", "Chargement de l'interface", "इंटरफ़ेस लोड हो रहा है", "Caricamento dell'interfaccia", "Загрузка интерфейса", "ఇంటర్‌ఫేస్ లోడ్ అవుతోంది", "Arayüz yükleniyor", "正在加载界面"],
 ["Loading user", "جارٍ تحميل المستخدم", "Načítání uživatele", "Benutzer wird geladen", "Chargement de l'utilisateur", "उपयोगकर्ता लोड हो रहा है", "Caricamento dell'utente", "Загрузка пользователя", "వినియోగదారు లోడ్ అవుతున్నారు", "Kullanıcı yükleniyor", "正在加载用户"],
 ["Downloading interface", "جارٍ تنزيل الواجهة", "Stahování rozhraní", "Oberfläche wird heruntergeladen", "Téléchargement de l'interface", "इंटरफ़ेस डाउनलोड हो रहा है", "Download dell'interfaccia", "Скачивание интерфейса", "ఇంటర్‌ఫేస్ డౌన్‌లోడ్ అవుతోంది", "Arayüz indiriliyor", "正在下载界面"],
 ["Downloading user", "جارٍ تنزيل المستخدم", "Stahování uživatele", "Benutzer wird heruntergeladen", "Téléchargement de l'utilisateur", "उपयोगकर्ता डाउनलोड हो रहा है", "Download dell'utente", "Скачивание пользователя", "వినియోగదారు డౌన్‌లోడ్ అవుతున్నారు", "Kullanıcı indiriliyor", "正在下载用户"],
 ["Reading interface", "جارٍ قراءة الواجهة", "Čtení rozhraní", "Oberfläche wird gelesen", "Lecture de l'interface", "इंटरफ़ेस पढ़ा जा रहा है", "Lettura dell'interfaccia", "Чтение интерфейса", "ఇంటర్‌ఫేస్ చదువుతోంది", "Arayüz okunuyor", "正在读取界面"],
 ["Validating", "جارٍ التحقق", "Ověřování platnosti", "Wird geprüft", "Validation", "सत्यापन हो रहा है", "Convalida", "Проверка", "ధృవీకరిస్తోంది", "Doğrulanıyor", "正在校验"],
 ["Finalizing", "جارٍ الإنهاء", "Dokončování", "Wird abgeschlossen", "Finalisation", "अंतिम रूप दिया जा रहा है", "Finalizzazione", "Завершение", "ముగిస్తోంది", "Tamamlanıyor", "正在完成"],
 ["Redirecting", "جارٍ إعادة التوجيه", "Přesměrování", "Weiterleitung", "Redirection", "पुनर्निर्देशित हो रहा है", "Reindirizzamento", "Перенаправление", "దారి మళ్లిస్తోంది", "Yönlendiriliyor", "正在重定向"],
 ["%1 of %2", "%1 من %2", "%1 z %2", "%1 von %2", "%1 sur %2", "%2 में से %1", "%1 di %2", "%1 из %2", "%2 లో %1", "%1 / %2", "第 %1 个，共 %2 个"],
 ["Theme", "السمة", "Motiv", "Design", "Thème", "थीम", "Tema", "Тема", "థీమ్", "Tema", "主题"],
 ["Modern", "عصري", "Moderní", "Modern", "Moderne", "आधुनिक", "Moderno", "Современная", "ఆధునిక", "Modern", "现代"],
 ["Compact", "مضغوط", "Kompaktní", "Kompakt", "Compact", "सघन", "Compatto", "Компактная", "కాంపాక్ట్", "Kompakt", "紧凑"],
 ["All files (*)", "كل الملفات (*)", "Všechny soubory (*)", "Alle Dateien (*)", "Tous les fichiers (*)", "सभी फ़ाइलें (*)", "Tutti i file (*)", "Все файлы (*)", "అన్ని ఫైళ్లు (*)", "Tüm dosyalar (*)", "所有文件 (*)"],
 ["Compressed logs (*.gz)", "سجلات مضغوطة (*.gz)", "Komprimované protokoly (*.gz)", "Komprimierte Protokolle (*.gz)", "Journaux compressés (*.gz)", "संपीड़ित लॉग (*.gz)", "Log compressi (*.gz)", "Сжатые журналы (*.gz)", "కుదించిన లాగ్‌లు (*.gz)", "Sıkıştırılmış günlükler (*.gz)", "压缩日志 (*.gz)"],
 ["DOWNLOAD LOGS", "تنزيل السجلات", "STÁHNOUT PROTOKOLY", "PROTOKOLLE HERUNTERLADEN", "TÉLÉCHARGER LES JOURNAUX", "लॉग डाउनलोड करें", "SCARICA I LOG", "СКАЧАТЬ ЖУРНАЛЫ", "లాగ్‌లను డౌన్‌లోడ్ చేయండి", "GÜNLÜKLERİ İNDİR", "下载日志"],
 ["Download logs", "تنزيل السجلات", "Stáhnout protokoly", "Protokolle herunterladen", "Télécharger les journaux", "लॉग डाउनलोड करें", "Scarica i log", "Скачать журналы", "లాగ్‌లను డౌన్‌లోడ్ చేయండి", "Günlükleri indir", "下载日志"],
 ["Verbose logs", "سجلات مفصلة", "Podrobné protokoly", "Ausführliche Protokolle", "Journaux détaillés", "विस्तृत लॉग", "Log dettagliati", "Подробные журналы", "వివరణాత్మక లాగ్‌లు", "Ayrıntılı günlükler", "详细日志"],
 ["Choose a picture of the QR code or drop one here.", "اختر صورة لرمز QR أو أفلتها هنا.", "Vyberte obrázek QR kódu nebo jej sem přetáhněte.", "Wählen Sie ein Bild des QR-Codes oder legen Sie eines hier ab.", "Choisissez une image du QR code ou déposez-en une ici.", "QR कोड की तस्वीर चुनें या यहाँ छोड़ें।", "Scegli un'immagine del codice QR o trascinala qui.", "Выберите изображение QR-кода или перетащите его сюда.", "QR కోడ్ చిత్రాన్ని ఎంచుకోండి లేదా ఇక్కడ వదలండి.", "QR kodunun bir resmini seçin veya buraya bırakın.", "选择二维码图片，或将图片拖放到此处。"],
 ["Hold the QR code in front of the camera, choose a picture of it or drop one here.", "ضع رمز QR أمام الكاميرا، أو اختر صورة له أو أفلتها هنا.", "Podržte QR kód před kamerou, vyberte jeho obrázek nebo jej sem přetáhněte.", "Halten Sie den QR-Code vor die Kamera, wählen Sie ein Bild davon oder legen Sie eines hier ab.", "Présentez le QR code à la caméra, choisissez une image de celui-ci ou déposez-en une ici.", "QR कोड को कैमरे के सामने रखें, उसकी तस्वीर चुनें या यहाँ छोड़ें।", "Inquadra il codice QR con la fotocamera, scegline un'immagine o trascinala qui.", "Поднесите QR-код к камере, выберите его изображение или перетащите его сюда.", "QR కోడ్‌ను కెమెరా ముందు ఉంచండి, దాని చిత్రాన్ని ఎంచుకోండి లేదా ఇక్కడ వదలండి.", "QR kodunu kameraya tutun, bir resmini seçin veya buraya bırakın.", "将二维码对准摄像头，或选择其图片，或将图片拖放到此处。"],
]

# Texts with variants by context: English first, then LANGS, each a dict context → text.
VARIANTS = [
 [{"default": "Activity", "widget": "Activity log", "header": "Activity"},
  {"default": "النشاط", "widget": "سجل النشاط"}, {"default": "Aktivita", "widget": "Záznam aktivit"},
  {"default": "Aktivität", "widget": "Aktivitätsprotokoll"}, {"default": "Activité", "widget": "Journal d'activité"},
  {"default": "गतिविधि", "widget": "गतिविधि लॉग"}, {"default": "Attività", "widget": "Registro attività"},
  {"default": "Активность", "widget": "Журнал событий"}, {"default": "కార్యకలాపం", "widget": "కార్యకలాప లాగ్"},
  {"default": "Etkinlik", "widget": "Etkinlik günlüğü"}, {"default": "活动", "widget": "活动日志"}],
]


def area_rows():
    rows = []
    for path in sorted(pathlib.Path(__file__).resolve().parent.glob("rows_*.py")):
        module_spec = importlib.util.spec_from_file_location(path.stem, path)
        module = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(module)
        rows.extend(module.ROWS)
    return rows


def main():
    ROWS.extend(area_rows())
    for row in ROWS:
        if len(row) != len(LANGS) + 1:
            raise SystemExit(f"row {row[0]!r} has {len(row) - 1} translations, expected {len(LANGS)}")
    out = pathlib.Path(__file__).resolve().parent.parent / "dictionaries"
    english = {row[0]: row[0] for row in ROWS}
    for v in VARIANTS:
        english[v[0]["default"]] = v[0]
    (out / "en-GB.json").write_text(json.dumps(english, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    for i, lang in enumerate(LANGS):
        d = {row[0]: row[i + 1] for row in ROWS}
        for v in VARIANTS:
            d[v[0]["default"]] = v[i + 1]
        (out / f"{lang}.json").write_text(json.dumps(d, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
