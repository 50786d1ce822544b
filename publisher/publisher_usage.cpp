/*
 * Builds the publisher's help texts. Each command has one constant text. PublisherUsage joins a
 * command list, a description of the release folder, the build's trusted release keys, the exit
 * codes and all five command texts into one string. CommandUsage returns a single text by exact
 * command name. The only work done at call time is formatting the key list through
 * TrustedKeysText.
 */
#include "publisher/publisher_usage.h"

#include "base/text.h"
#include "release/release_key.h"

namespace dl {
namespace {

// Help for the key-generation command, covering the PEM private key, the printed hex public key,
// and how to build the launcher with up to four comma-separated, optionally named keys during a
// key change.
constexpr char kKeyUsage[] =
    "dmyayin anahtar <ozel-anahtar.pem>\n"
    "  Yeni bir Ed25519 anahtar çifti üretir. Özel anahtar, openssl'in kullandığı PEM (PKCS#8)\n"
    "  biçiminde ve yalnız sizin okuyabileceğiniz izinlerle yazılır; var olan bir dosyanın\n"
    "  üzerine asla yazılmaz. Genel anahtar 64 küçük hex karakter olarak yazdırılır; launcher\n"
    "  bu anahtarla derlenir:\n"
    "    cmake ... -DDL_RELEASE_PUBLIC_KEY=<hex>\n"
    "  Anahtar değiştirirken launcher bir süre eskisine ve yenisine birlikte güvenir (en çok 4,\n"
    "  virgülle ayrılmış; ad=hex biçiminde adlandırılabilir; imzadaki anahtar kimliği seçer):\n"
    "    cmake ... \"-DDL_RELEASE_PUBLIC_KEY=eski=<hex>,yeni=<hex>\"\n"
    "  Özel anahtarı paylaşmayın, sunucuya ya da depoya koymayın; yedeğini güvenli yerde tutun.";

// Help for the command that prints the public half and key id of an existing private key.
constexpr char kPublicKeyUsage[] =
    "dmyayin genel-anahtar <ozel-anahtar.pem>\n"
    "  Var olan bir özel anahtarın genel yarısını (64 hex) ve anahtar kimliğini yazdırır.";

// Help for the manifest command. Its option names are the ones BuildManifest's problem messages
// use for the matching ReleaseOptions fields, such as --calistir for launchExe and --bir-kez for
// once. Keep the limits in both texts consistent: at most 16 mirrors, names of at most 64
// characters, and a trailing '/' on the base URL.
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
    "  --uretim ZAMAN             üretim zamanı, UTC, YYYY-MM-DDTHH:MM:SSZ (varsayılan: şimdi).\n"
    "                             Launcher'lar kabul ettikleri en yeni üretimden eski bir\n"
    "                             manifesti reddeder; bu yüzden saatten bir günden fazla\n"
    "                             ileri bir zaman reddedilir. Eski içeriğe dönmek için onu\n"
    "                             yeni bir üretim zamanıyla yeniden yayımlayın.\n"
    "  --gecerlilik GUN           manifest GUN gün sonra geçersiz olur (expiresUtc; 1-3650);\n"
    "                             o zamandan sonra launcher'lar onu reddeder, donmuş bir ayna\n"
    "                             güncellemeleri sonsuza dek gizleyemez. Süre dolmadan yeniden\n"
    "                             yayımlayın. Varsayılan: süresiz\n"
    "  --yansi URL                aynı yayını sunan başka bir sunucunun klasör adresi (http ya\n"
    "                             da https; tekrarlanabilir, en çok 16). Launcher'lar dosyaları\n"
    "                             bunlardan da indirir; her dosya SHA-256'sıyla denetlenir\n"
    "  --urun AD                  yayının ürünü (product; A-Z a-z 0-9 . _ -, en çok 64).\n"
    "                             Ürün adıyla derlenmiş launcher'lar yalnız aynı ürünü ve\n"
    "                             kanalı adlandıran manifesti kabul eder\n"
    "  --kanal AD                 --urun ile: yayının kanalı (channel; ör. test, canli)\n"
    "  --paketsiz                 küçük dosyalar (256 KiB'a kadar) paketlere konmasın. Varsayılan:\n"
    "                             manifestin yanındaki packs/ altında 8 MiB'lık paketlere de\n"
    "                             yazılır; yeni launcher'lar onları az istekle indirir, eskiler\n"
    "                             tek tek dosyaları (files/ altında kalırlar)\n"
    "  Dosyalar yol baytlarına göre sıralanır. Büyük klasörlerde ilerleme 2 saniyede bir\n"
    "  stderr'e yazılır; sonunda stdout'a tek satır özet yazılır.";

// Help for the signing command. It documents the signed message prefix, the one-line signature
// file format, and that the key id is the first 8 bytes of the public key's SHA-256.
constexpr char kSignUsage[] =
    "dmyayin imzala <manifest.json> <ozel-anahtar.pem> [<manifest.json.sig>]\n"
    "  manifest.json'u diskteki baytlarıyla, hiçbir değişiklik yapmadan imzalar ve imza\n"
    "  dosyasını yazar (varsayılan: manifest yolu + \".sig\"). İmzalanan ileti\n"
    "  \"DM-MANIFEST-IMZA-1\\n\" ile manifest.json baytlarıdır. İmza dosyası tek satırdır:\n"
    "    DM-MANIFEST-IMZA 1 ed25519 <anahtar kimliği> <imza: 128 hex>\n"
    "  Anahtar kimliği, 32 baytlık genel anahtarın SHA-256 özetinin ilk 8 baytıdır\n"
    "  (16 küçük hex). İmzadan sonra manifest.json'da tek bayt değişirse imza tutmaz;\n"
    "  manifest'i yeniden ürettiyseniz yeniden imzalayın.";

// Help for the verification command, which checks a release folder the way a launcher would; its
// --anahtar may be repeated and takes HEX or name=HEX.
constexpr char kVerifyUsage[] =
    "dmyayin dogrula <yayin-klasoru> [--anahtar <64 hex>]...\n"
    "  Yayın klasörünü launcher'ın göreceği gibi denetler: manifest.json.sig imzası (hangi\n"
    "  anahtarın doğruladığını adıyla ve kimliğiyle yazar), manifest.json'un okunması,\n"
    "  geçerlilik süresi (expiresUtc) ve listelenen her dosyanın varlığı, boyutu ve SHA-256'sı\n"
    "  (baseUrl klasörün içini gösteriyorsa; göstermiyorsa bu söylenir ve dosyalar atlanır).\n"
    "  --anahtar HEX   imzayı bu genel anahtarla doğrula; tekrarlanabilir, ad=HEX de olur\n"
    "                  (varsayılan: bu derlemenin yayın anahtarları)\n"
    "  Her sorun bir satır; çıkış kodu yalnız her şey doğruysa 0.";

// "hex" for one key; "name hex, name hex" for a list.
std::string TrustedKeysText() {
  // The keys this build trusts, taken from the release key list rather than from a PEM file.
  const std::vector<ReleaseKey>& keys = ReleaseKeys();
  // With exactly one key only its hex is printed, without a name; with an empty list the loop
  // below runs zero times and the result is an empty string.
  if (keys.size() == 1) return ReleasePublicKeyHex();
  std::string text;
  // The separator is left off only before the first entry, and each entry is name, space and
  // lowercase hex. For example, keys "eski" and "yeni" give "eski <hex>, yeni <hex>".
  for (const ReleaseKey& key : keys)
    text += (text.empty() ? "" : ", ") + key.name + " " + LowerHex(key.publicKey.data(), key.publicKey.size());
  return text;
}

}  // namespace

// The full help: the usage lines, the release folder layout, the trusted keys, the exit codes (0,
// 1, 2), then every command's text separated by blank lines, with no final line feed.
std::string PublisherUsage() {
  // Wrapping the first literal in std::string makes every following + a string concatenation;
  // adding two char arrays or pointers directly would not compile.
  return std::string(
             "dmyayin: yayın aracı (anahtar, manifest, imza, denetim)\n"
             "\n"
             "Kullanım:\n"
             "  dmyayin anahtar <ozel-anahtar.pem>\n"
             "  dmyayin genel-anahtar <ozel-anahtar.pem>\n"
             "  dmyayin manifest <icerik-klasoru> <manifest.json> [seçenekler]\n"
             "  dmyayin imzala <manifest.json> <ozel-anahtar.pem> [<manifest.json.sig>]\n"
             "  dmyayin dogrula <yayin-klasoru> [--anahtar <64 hex>]...\n"
             "  dmyayin yardim [komut]       (ya da: dmyayin <komut> --help)\n"
             "\n"
             "Yayın klasörü (sunucuda manifest adresinin bulunduğu klasör):\n"
             "  manifest.json       dosya listesi\n"
             "  manifest.json.sig   imza\n"
             "  files/...           içerik; manifest'teki yollar bunun altındadır\n"
             "\n"
             "Bu derlemenin yayın anahtarı: ") +
         TrustedKeysText() +
         "\n"
         "Çıkış kodları: 0 başarılı, 1 hata, 2 yanlış kullanım.\n"
         "\n" +
         kKeyUsage + "\n\n" + kPublicKeyUsage + "\n\n" + kManifestUsage + "\n\n" + kSignUsage + "\n\n" + kVerifyUsage;
}

// Matching is exact and case-sensitive on the five command names; "yardim" itself has no text
// here.
std::string CommandUsage(const std::string& command) {
  if (command == "anahtar") return kKeyUsage;
  if (command == "genel-anahtar") return kPublicKeyUsage;
  if (command == "manifest") return kManifestUsage;
  if (command == "imzala") return kSignUsage;
  if (command == "dogrula") return kVerifyUsage;
  // An empty string tells the caller the name is no command.
  return {};
}

}  // namespace dl
