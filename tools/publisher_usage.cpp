#include "tools/publisher_usage.h"

#include "update/release_key.h"

namespace dl {
namespace {

constexpr char kKeyUsage[] =
    "dmyayin anahtar <ozel-anahtar.pem>\n"
    "  Yeni bir Ed25519 anahtar çifti üretir. Özel anahtar, openssl'in kullandığı PEM (PKCS#8)\n"
    "  biçiminde ve yalnız sizin okuyabileceğiniz izinlerle yazılır; var olan bir dosyanın\n"
    "  üzerine asla yazılmaz. Genel anahtar 64 küçük hex karakter olarak yazdırılır; launcher\n"
    "  bu anahtarla derlenir:\n"
    "    cmake ... -DDL_RELEASE_PUBLIC_KEY=<hex>\n"
    "  Özel anahtarı paylaşmayın, sunucuya ya da depoya koymayın; yedeğini güvenli yerde tutun.";

constexpr char kPublicKeyUsage[] =
    "dmyayin genel-anahtar <ozel-anahtar.pem>\n"
    "  Var olan bir özel anahtarın genel yarısını (64 hex) ve anahtar kimliğini yazdırır.";

constexpr char kManifestUsage[] =
    "dmyayin manifest <icerik-klasoru> <manifest.json> [seçenekler]\n"
    "  İçerik klasöründeki (sunucunun files/ altında verdiği) her dosyayı yolu, boyutu ve\n"
    "  SHA-256 özetiyle listeler ve manifest.json'u yazar. Launcher'ın kabul etmeyeceği bir ad\n"
    "  (CON.txt, a:b, nokta ya da boşlukla biten, denetim karakterli ...) ya da bir bağlantı\n"
    "  varsa hepsini nedeniyle sayar ve hiçbir şey yazmaz.\n"
    "  --calistir EXE             oyunun programı, göreli yol (varsayılan Duskmere.exe;\n"
    "                             --calistir \"\" = oyun başlatılmaz)\n"
    "  --arguman ARGS             oyuna aynen verilecek argümanlar\n"
    "  --calisma-klasoru DIR      oyunun çalışma klasörü, göreli (varsayılan \".\")\n"
    "  --yoksay KALIP             oyuncuda fazla dosya temizliğinin dokunmayacağı kalıp\n"
    "                             (örnek: \"*.log\", \"Ekran/\"; tekrarlanabilir)\n"
    "  --kaldir YOL               oyuncularda silinecek eski dosya (tekrarlanabilir)\n"
    "  --bir-kez YOL_YA_DA_KALIP  yalnız eksikse kurulan, sonra hiç değiştirilmeyen dosyalar\n"
    "                             (ayar dosyaları; tekrarlanabilir; hiçbir dosyaya uymazsa hata)\n"
    "  --fazlalari-sil            listede olmayan dosyalar oyuncularda silinsin (oyuncunun ve\n"
    "                             oyunun kendi dosyaları kalır; hangileri, UYARI satırında yazılır)\n"
    "  --taban-url URL            dosyaların adresi, manifest adresine göre (yazılmazsa launcher\n"
    "                             files/ kullanır); '/' ile bitmeli\n"
    "  --uretim ZAMAN             üretim zamanı olarak yazılacak metin (varsayılan: şimdi, UTC,\n"
    "                             YYYY-MM-DDTHH:MM:SSZ)\n"
    "  Dosyalar yol baytlarına göre sıralanır. Büyük klasörlerde ilerleme 2 saniyede bir\n"
    "  stderr'e yazılır; sonunda stdout'a tek satır özet yazılır.";

constexpr char kSignUsage[] =
    "dmyayin imzala <manifest.json> <ozel-anahtar.pem> [<manifest.json.sig>]\n"
    "  manifest.json'u diskteki baytlarıyla, hiçbir değişiklik yapmadan imzalar ve imza\n"
    "  dosyasını yazar (varsayılan: manifest yolu + \".sig\"). İmzalanan ileti\n"
    "  \"DM-MANIFEST-IMZA-1\\n\" ile manifest.json baytlarıdır. İmza dosyası tek satırdır:\n"
    "    DM-MANIFEST-IMZA 1 ed25519 <anahtar kimliği> <imza: 128 hex>\n"
    "  Anahtar kimliği, 32 baytlık genel anahtarın SHA-256 özetinin ilk 8 baytıdır\n"
    "  (16 küçük hex). İmzadan sonra manifest.json'da tek bayt değişirse imza tutmaz;\n"
    "  manifest'i yeniden ürettiyseniz yeniden imzalayın.";

constexpr char kVerifyUsage[] =
    "dmyayin dogrula <yayin-klasoru> [--anahtar <64 hex>]\n"
    "  Yayın klasörünü launcher'ın göreceği gibi denetler: manifest.json.sig imzası,\n"
    "  manifest.json'un okunması ve listelenen her dosyanın varlığı, boyutu ve SHA-256'sı\n"
    "  (baseUrl klasörün içini gösteriyorsa; göstermiyorsa bu söylenir ve dosyalar atlanır).\n"
    "  --anahtar HEX   imzayı bu genel anahtarla doğrula (varsayılan: bu derlemenin yayın\n"
    "                  anahtarı)\n"
    "  Her sorun bir satır; çıkış kodu yalnız her şey doğruysa 0.";

}  // namespace

std::string PublisherUsage() {
  return std::string(
             "dmyayin: yayın aracı (anahtar, manifest, imza, denetim)\n"
             "\n"
             "Kullanım:\n"
             "  dmyayin anahtar <ozel-anahtar.pem>\n"
             "  dmyayin genel-anahtar <ozel-anahtar.pem>\n"
             "  dmyayin manifest <icerik-klasoru> <manifest.json> [seçenekler]\n"
             "  dmyayin imzala <manifest.json> <ozel-anahtar.pem> [<manifest.json.sig>]\n"
             "  dmyayin dogrula <yayin-klasoru> [--anahtar <64 hex>]\n"
             "  dmyayin yardim [komut]       (ya da: dmyayin <komut> --help)\n"
             "\n"
             "Yayın klasörü (sunucuda manifest adresinin bulunduğu klasör):\n"
             "  manifest.json       dosya listesi\n"
             "  manifest.json.sig   imza\n"
             "  files/...           içerik; manifest'teki yollar bunun altındadır\n"
             "\n"
             "Bu derlemenin yayın anahtarı: ") +
         ReleasePublicKeyHex() +
         "\n"
         "Çıkış kodları: 0 başarılı, 1 hata, 2 yanlış kullanım.\n"
         "\n" +
         kKeyUsage + "\n\n" + kPublicKeyUsage + "\n\n" + kManifestUsage + "\n\n" + kSignUsage + "\n\n" +
         kVerifyUsage;
}

std::string CommandUsage(const std::string& command) {
  if (command == "anahtar") return kKeyUsage;
  if (command == "genel-anahtar") return kPublicKeyUsage;
  if (command == "manifest") return kManifestUsage;
  if (command == "imzala") return kSignUsage;
  if (command == "dogrula") return kVerifyUsage;
  return {};
}

}  // namespace dl
