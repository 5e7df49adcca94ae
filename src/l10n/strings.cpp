/*
 * Turns a key into the text of one interface language, fills its {name} placeholders, and writes
 * numbers with the decimal mark the texts use. The texts live in a static table of rows, each
 * holding a key and one text per column. The first lookup through Tr builds a hash index from key
 * to row, and every later lookup reuses it. A Tr fixes its column once, from the language's
 * position in appLanguages, so that list's order must match the table's columns. formatNumber does
 * not use the table, and it rounds from the exact decimal digits of the value rather than from the
 * binary double.
 */
#include "l10n/strings.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace vt {
namespace {

// Columns: es, en, fr, de. French puts a no-break space (\u00A0) before ":", ";",
// "?", "!", "%" and inside guillemets, so those never start a line on their own.
// Decimal numbers inside texts follow the same rule as formatNumber.
constexpr TranslationRow kTable[] = {
    {"tagline",
     {"Litofanías, lámparas, figuras y monumentos para tu impresora 3D",
      "Lithophanes, lamps, figures and monuments for your 3D printer",
      "Lithophanies, lampes, figurines et monuments pour votre imprimante 3D",
      "Lithophanien, Lampen, Figuren und Monumente für deinen 3D-Drucker"}},
    {"cancel", {"Cancelar", "Cancel", "Annuler", "Abbrechen"}},
    {"delete", {"Eliminar", "Delete", "Supprimer", "Löschen"}},
    {"save", {"Guardar", "Save", "Enregistrer", "Speichern"}},
    {"saved", {"Diseño guardado", "Design saved", "Création enregistrée", "Entwurf gespeichert"}},
    {"ok", {"Entendido", "Got it", "Compris", "Verstanden"}},
    {"discard", {"Salir sin guardar", "Leave without saving", "Quitter sans enregistrer", "Ohne Speichern verlassen"}},
    {"settings", {"Ajustes", "Settings", "Réglages", "Einstellungen"}},
    {"language", {"Idioma", "Language", "Langue", "Sprache"}},
    {"files_heading", {"Archivos", "Files", "Fichiers", "Dateien"}},
    {"smaller_files", {"Archivos más ligeros", "Smaller files", "Fichiers plus légers", "Kleinere Dateien"}},
    {"smaller_files_hint",
     {"El relieve se escribe con menos triángulos, a menos de {mm} mm del modelo completo; los laminadores lo "
      "cargan más rápido.",
      "The relief is written with fewer triangles, within {mm} mm of the full model; slicers load it faster.",
      "Le relief est écrit avec moins de triangles, à moins de {mm} mm du modèle complet\u00A0; les trancheurs le "
      "chargent plus vite.",
      "Das Relief wird mit weniger Dreiecken geschrieben, höchstens {mm} mm vom vollen Modell entfernt; Slicer "
      "laden es schneller."}},
    {"file_format", {"Formato de archivo", "File format", "Format de fichier", "Dateiformat"}},
    {"file_format_hint",
     {"3MF: un solo archivo con todas las piezas, sus nombres y una imagen; lo abren todos los laminadores "
      "actuales.",
      "3MF: one file for all parts, with their names and a picture, read by every modern slicer.",
      "3MF\u00A0: un seul fichier pour toutes les pièces, avec leurs noms et une image, lu par tous les trancheurs "
      "récents.",
      "3MF: eine Datei für alle Teile, mit ihren Namen und einem Bild, die jeder aktuelle Slicer liest."}},
    {"privacy", {"Privacidad", "Privacy", "Confidentialité", "Datenschutz"}},
    {"privacy_text",
     {"Tus fotos y diseños se quedan solo en este dispositivo. Las piezas se crean en el propio teléfono u "
      "ordenador, sin internet.",
      "Your photos and designs stay only on this device. The parts are created on the phone or computer itself, "
      "without internet.",
      "Vos photos et créations restent uniquement sur cet appareil. Les pièces sont créées sur le téléphone ou "
      "l’ordinateur lui-même, sans internet.",
      "Deine Fotos und Entwürfe bleiben nur auf diesem Gerät. Die Teile werden direkt auf dem Handy oder Computer "
      "erstellt, ohne Internet."}},
    {"storage_failed",
     {"No se pueden leer los datos guardados en este dispositivo. No crees nada nuevo: tus diseños siguen "
      "guardados y volverán con la próxima actualización.",
      "The data saved on this device cannot be read. Do not create anything new: your designs are still saved "
      "and will come back with the next update.",
      "Les données enregistrées sur cet appareil ne peuvent pas être lues. Ne créez rien de nouveau\u00A0: vos "
      "créations sont toujours enregistrées et reviendront avec la prochaine mise à jour.",
      "Die auf diesem Gerät gespeicherten Daten können nicht gelesen werden. Erstelle nichts Neues: Deine "
      "Entwürfe sind weiterhin gespeichert und kommen mit dem nächsten Update zurück."}},
    {"lock_in_the_way",
     {"Vitrelle no puede abrirse porque «{path}» le cierra el paso. Borra ese archivo y vuelve a abrir Vitrelle.",
      "Vitrelle cannot open because “{path}” is in its way. Delete that file and open Vitrelle again.",
      "Vitrelle ne peut pas s’ouvrir, car «\u00A0{path}\u00A0» lui barre la route. Supprimez ce fichier et "
      "rouvrez Vitrelle.",
      "Vitrelle kann nicht öffnen, weil „{path}“ im Weg steht. Lösche diese Datei und öffne Vitrelle erneut."}},
    {"already_running_silent",
     {"Vitrelle ya está abierto pero no responde. Ciérralo antes de volver a abrirlo.",
      "Vitrelle is already running but does not answer. Close it before starting it again.",
      "Vitrelle est déjà ouvert mais ne répond pas. Fermez-le avant de le rouvrir.",
      "Vitrelle läuft bereits, reagiert aber nicht. Schließe es, bevor du es erneut öffnest."}},
    {"library_kept_aside",
     {"No se han podido leer los diseños guardados en este dispositivo. Se han apartado tal cual, sin tocarlos, "
      "y los diseños nuevos se guardan con normalidad.",
      "The designs saved on this device could not be read. They have been kept aside exactly as they were, and "
      "new designs are saved as usual.",
      "Les créations enregistrées sur cet appareil n’ont pas pu être lues. Elles ont été mises de côté telles "
      "quelles, sans y toucher, et les nouvelles créations sont enregistrées normalement.",
      "Die auf diesem Gerät gespeicherten Entwürfe konnten nicht gelesen werden. Sie wurden unverändert "
      "beiseitegelegt, und neue Entwürfe werden ganz normal gespeichert."}},
    {"kind_litho", {"Litofanía", "Lithophane", "Lithophanie", "Lithophanie"}},
    {"kind_lamp", {"Lámpara", "Lamp", "Lampe", "Lampe"}},
    {"kind_figure", {"Figura en relieve", "Relief figure", "Figurine en relief", "Relieffigur"}},
    {"kind_litho_sub",
     {"Una foto que aparece al poner una luz detrás: plana, curva, cilindro (lámpara) o corazón.",
      "A photo that appears when a light shines behind it: flat, curved, cylinder (lamp) or heart.",
      "Une photo qui apparaît quand une lumière brille derrière\u00A0: plate, courbée, cylindre (lampe) ou cœur.",
      "Ein Foto, das erscheint, wenn Licht dahinter leuchtet: flach, gebogen, Zylinder (Lampe) oder Herz."}},
    {"kind_lamp_sub",
     {"Diséñala tú: dibuja la silueta y añade giro, nervios, ondas y agujeros. Con base para bombilla o LED.",
      "Design it yourself: draw the silhouette and add twist, ribs, waves and holes. With a base for a bulb or "
      "LED.",
      "Concevez-la vous-même\u00A0: dessinez la silhouette et ajoutez torsion, nervures, ondulations et trous. "
      "Avec un socle pour ampoule ou LED.",
      "Gestalte sie selbst: Zeichne die Silhouette und füge Drehung, Rippen, Wellen und Löcher hinzu. Mit Sockel "
      "für Glühbirne oder LED."}},
    {"kind_figure_sub",
     {"A partir de una foto: figura de pie con base, llavero o medallón, en relieve.",
      "From a photo: standing figure with a base, keychain or medallion, with relief.",
      "À partir d’une photo\u00A0: figurine debout sur socle, porte-clés ou médaillon, en relief.",
      "Aus einem Foto: stehende Figur mit Sockel, Schlüsselanhänger oder Medaillon, als Relief."}},
    {"my_designs", {"Mis diseños", "My designs", "Mes créations", "Meine Entwürfe"}},
    {"no_designs",
     {"Aquí aparecerán tus diseños guardados. Empieza con una litofanía de una foto que te guste: es lo más "
      "fácil y queda preciosa.",
      "Your saved designs will appear here. Start with a lithophane of a photo you like: it is the easiest and "
      "looks beautiful.",
      "Vos créations enregistrées apparaîtront ici. Commencez par une lithophanie d’une photo que vous "
      "aimez\u00A0: c’est le plus facile et le résultat est superbe.",
      "Hier erscheinen deine gespeicherten Entwürfe. Beginne mit einer Lithophanie von einem Foto, das dir "
      "gefällt: Das ist am einfachsten und sieht wunderschön aus."}},
    {"delete_q",
     {"¿Eliminar este diseño?", "Delete this design?", "Supprimer cette création\u00A0?", "Diesen Entwurf löschen?"}},
    {"name_litho", {"Litofanía {n}", "Lithophane {n}", "Lithophanie {n}", "Lithophanie {n}"}},
    {"name_lamp", {"Lámpara {n}", "Lamp {n}", "Lampe {n}", "Lampe {n}"}},
    {"name_figure", {"Figura {n}", "Figure {n}", "Figurine {n}", "Figur {n}"}},
    {"design_name", {"Nombre del diseño", "Design name", "Nom de la création", "Name des Entwurfs"}},
    {"unsaved_title",
     {"¿Guardar los cambios?", "Save the changes?", "Enregistrer les modifications\u00A0?", "Änderungen speichern?"}},
    {"unsaved_body",
     {"Si sales sin guardar, se perderán los cambios de este diseño.",
      "If you leave without saving, the changes to this design are lost.",
      "Si vous quittez sans enregistrer, les modifications de cette création seront perdues.",
      "Wenn du ohne Speichern gehst, gehen die Änderungen an diesem Entwurf verloren."}},
    {"photo_change", {"Cambiar la foto", "Change the photo", "Changer la photo", "Foto ändern"}},
    {"photo_failed",
     {"No se pudo abrir la foto.", "The photo could not be opened.", "Impossible d’ouvrir la photo.",
      "Das Foto konnte nicht geöffnet werden."}},
    {"design_newer",
     {"creado con una versión más reciente", "made by a newer version", "créée avec une version plus récente",
      "mit einer neueren Version erstellt"}},
    {"design_newer_open",
     {"Este diseño se creó con una versión más reciente de Vitrelle. Actualiza Vitrelle para abrirlo.",
      "This design was made by a newer version of Vitrelle. Update Vitrelle to open it.",
      "Cette création a été faite avec une version plus récente de Vitrelle. Mettez Vitrelle à jour pour "
      "l’ouvrir.",
      "Dieser Entwurf wurde mit einer neueren Version von Vitrelle erstellt. Aktualisiere Vitrelle, um ihn zu "
      "öffnen."}},
    {"photos_filter", {"Fotos", "Photos", "Photos", "Fotos"}},
    // The command-line program's warnings and errors; options, keys and values
    // stay as they are typed.
    {"cli_clamped",
     {"{option}: {given} está fuera del rango de {lo} a {hi}; se usa {used}",
      "{option}: {given} is outside {lo} to {hi}, so {used} is used",
      "{option}\u00A0: {given} n’est pas entre {lo} et {hi}\u00A0; {used} est utilisé",
      "{option}: {given} liegt nicht zwischen {lo} und {hi}, daher wird {used} verwendet"}},
    {"cli_set_unknown_key",
     {"{option}: el tipo {kind} no tiene ese parámetro; se ignora (consulta vitrelle-cli params {kind})",
      "{option}: the kind {kind} has no such parameter, so it is ignored (see vitrelle-cli params {kind})",
      "{option}\u00A0: le type {kind} n’a pas ce paramètre\u00A0; il est ignoré (voir vitrelle-cli params {kind})",
      "{option}: Die Art {kind} hat keinen solchen Parameter, daher wird er ignoriert (siehe vitrelle-cli params "
      "{kind})"}},
    {"cli_set_not_number",
     {"{option}: {given} no es un número; se usa el valor predeterminado {default}",
      "{option}: {given} is not a number, so the default {default} is used",
      "{option}\u00A0: {given} n’est pas un nombre\u00A0; la valeur par défaut {default} est utilisée",
      "{option}: {given} ist keine Zahl, daher wird der Standardwert {default} verwendet"}},
    {"cli_set_not_flag",
     {"{option}: {given} no es true ni false; se usa el valor predeterminado {default}",
      "{option}: {given} is neither true nor false, so the default {default} is used",
      "{option}\u00A0: {given} n’est ni true ni false\u00A0; la valeur par défaut {default} est utilisée",
      "{option}: {given} ist weder true noch false, daher wird der Standardwert {default} verwendet"}},
    {"cli_set_not_choice",
     {"{option}: {given} no es ninguno de estos valores: {choices}; se usa el valor predeterminado {default}",
      "{option}: {given} is not one of {choices}, so the default {default} is used",
      "{option}\u00A0: {given} ne fait pas partie de {choices}\u00A0; la valeur par défaut {default} est utilisée",
      "{option}: {given} ist keiner der Werte {choices}, daher wird der Standardwert {default} verwendet"}},
    {"cli_set_not_factors",
     {"{option}: {given} no es una lista de {count} números; se usa el valor predeterminado {default}",
      "{option}: {given} is not a list of {count} numbers, so the default {default} is used",
      "{option}\u00A0: {given} n’est pas une liste de {count} nombres\u00A0; la valeur par défaut {default} est "
      "utilisée",
      "{option}: {given} ist keine Liste aus {count} Zahlen, daher wird der Standardwert {default} verwendet"}},
    {"cli_tolerance_unused",
     {"--tolerance solo se aplica con --mesh compact; se ignora",
      "--tolerance applies only with --mesh compact, so it is ignored",
      "--tolerance ne s’applique qu’avec --mesh compact\u00A0; l’option est ignorée",
      "--tolerance gilt nur mit --mesh compact, daher wird es ignoriert"}},
    {"cli_piece_too_large",
     {"{piece} mide {size} por la forma de la foto, más de 1 m; recorta la foto (--crop) para poder imprimirla",
      "{piece} comes out {size} long because of the photo’s shape, more than 1 m; crop the photo (--crop) to "
      "print it",
      "{piece} mesure {size} à cause de la forme de la photo, plus de 1\u00A0m\u00A0; recadrez la photo (--crop) "
      "pour pouvoir l’imprimer",
      "{piece} wird wegen der Form des Fotos {size} lang, mehr als 1 m; schneide das Foto zu (--crop), um es "
      "drucken zu können"}},
    {"cli_design_ambiguous",
     {"varios diseños guardados se llaman {name}: {ids}; indica uno de estos ids en --design",
      "several saved designs are named {name}: {ids}; give one of these ids to --design",
      "plusieurs créations enregistrées s’appellent {name}\u00A0: {ids}\u00A0; indiquez l’un de ces identifiants à "
      "--design",
      "mehrere gespeicherte Entwürfe heißen {name}: {ids}; gib eine dieser IDs bei --design an"}},
    {"viewer_hint",
     {"Arrastra para girar · pellizca para ampliar", "Drag to rotate · pinch to zoom",
      "Faites glisser pour pivoter · pincez pour zoomer", "Ziehen zum Drehen · mit zwei Fingern zoomen"}},
    {"view_lit", {"Con luz", "Lit", "Éclairé", "Beleuchtet"}},
    {"view_normal", {"Sin luz", "Unlit", "Sans éclairage", "Unbeleuchtet"}},
    {"sec_shape", {"Forma", "Shape", "Forme", "Form"}},
    {"sec_size", {"Tamaño", "Size", "Taille", "Größe"}},
    {"sec_thickness", {"Grosor", "Thickness", "Épaisseur", "Dicke"}},
    {"sec_photo", {"Foto", "Photo", "Photo", "Foto"}},
    {"shape_flat", {"Plana", "Flat", "Plate", "Flach"}},
    {"shape_curved", {"Curva", "Curved", "Courbée", "Gebogen"}},
    {"shape_cylinder", {"Cilindro (lámpara)", "Cylinder (lamp)", "Cylindre (lampe)", "Zylinder (Lampe)"}},
    {"shape_heart", {"Corazón", "Heart", "Cœur", "Herz"}},
    {"width", {"Ancho", "Width", "Largeur", "Breite"}},
    {"litho_round", {"Circunferencia", "Circumference", "Circonférence", "Umfang"}},
    {"size_info",
     {"Medirá unos {w} × {h} mm.", "It will be about {w} × {h} mm.", "Taille finale\u00A0: environ {w} × {h} mm.",
      "Das ergibt etwa {w} × {h} mm."}},
    {"cyl_info",
     {"Diámetro: {d} mm · altura: {h} mm.", "Diameter: {d} mm · height: {h} mm.",
      "Diamètre\u00A0: {d} mm · hauteur\u00A0: {h} mm.", "Durchmesser: {d} mm · Höhe: {h} mm."}},
    {"curve", {"Curvatura", "Curvature", "Courbure", "Krümmung"}},
    {"t_min",
     {"Grosor mínimo (zonas claras)", "Minimum thickness (light areas)", "Épaisseur minimale (zones claires)",
      "Minimaldicke (helle Bereiche)"}},
    {"t_max",
     {"Grosor máximo (zonas oscuras)", "Maximum thickness (dark areas)", "Épaisseur maximale (zones sombres)",
      "Maximaldicke (dunkle Bereiche)"}},
    {"thickness_hint",
     {"Las zonas finas dejan pasar la luz y se ven claras; las gruesas se ven oscuras. Lo habitual: 0,8 y 3 mm.",
      "Thin areas let light through and look bright; thick areas look dark. Typical: 0.8 and 3 mm.",
      "Les zones fines laissent passer la lumière et paraissent claires\u00A0; les zones épaisses paraissent "
      "sombres. Valeurs courantes\u00A0: 0,8 et 3 mm.",
      "Dünne Stellen lassen Licht durch und wirken hell; dicke Stellen wirken dunkel. Üblich: 0,8 und 3 mm."}},
    {"tone_linear", {"Pasos uniformes", "Even steps", "Paliers réguliers", "Gleichmäßige Stufen"}},
    {"tone_filament",
     {"Ajustado al filamento", "Matched to the filament", "Adapté au filament", "Auf das Filament abgestimmt"}},
    {"color_grey", {"Gris", "Grey", "Gris", "Grau"}},
    {"color_color", {"Color", "Colour", "Couleur", "Farbe"}},
    {"color_cell", {"Detalle del color", "Colour detail", "Finesse des couleurs", "Farbdetail"}},
    {"layer_height", {"Altura de capa", "Layer height", "Hauteur de couche", "Schichthöhe"}},
    {"color_layers", {"Capas de color", "Colour layers", "Couches de couleur", "Farbschichten"}},
    {"sec_color", {"Color", "Colour", "Couleur", "Farbe"}},
    {"color_hint",
     {"En forma plana o de corazón se imprime tumbada, con la cara que se mira sobre la cama, en los filamentos de "
      "Ajustes.",
      "Flat and heart shapes print lying down, the viewed face on the bed, in the filaments from Settings.",
      "Les formes plate et cœur s’impriment à plat, la face vue contre le plateau, avec les filaments des Réglages.",
      "Flache und Herzform werden liegend gedruckt, die Sichtseite auf dem Druckbett, mit den Filamenten aus den "
      "Einstellungen."}},
    {"dither", {"Difuminado", "Dithering", "Tramage", "Dithering"}},
    {"dither_hint",
     {"Reparte el error de color de cada celda entre sus vecinas: degradados más suaves, con algo de grano.",
      "Spreads each cell’s colour error over its neighbours: smoother gradients, with a little grain.",
      "Répartit l’écart de couleur de chaque cellule sur ses voisines\u00A0: des dégradés plus doux, avec un peu de "
      "grain.",
      "Verteilt den Farbfehler jeder Zelle auf ihre Nachbarn: weichere Verläufe, mit etwas Körnung."}},
    {"tone_hint",
     {"«Pasos uniformes» cambia el grosor en pasos iguales según el brillo de la foto; «Ajustado al filamento» "
      "calcula cada grosor a partir de la luz que deja pasar tu filamento, para que los tonos medios se vean como "
      "en la foto.",
      "“Even steps” changes the thickness in equal steps with the photo’s brightness; “Matched to the filament” "
      "works out each thickness from the light your filament lets through, so the mid-tones look as they do in the "
      "photo.",
      "«\u00A0Paliers réguliers\u00A0» fait varier l’épaisseur par pas égaux selon la luminosité de la photo\u00A0; "
      "«\u00A0Adapté au filament\u00A0» calcule chaque épaisseur d’après la lumière que laisse passer votre "
      "filament, pour que les tons moyens rendent comme sur la photo.",
      "„Gleichmäßige Stufen“ ändert die Dicke in gleichen Schritten mit der Helligkeit des Fotos; „Auf das Filament "
      "abgestimmt“ berechnet jede Dicke aus dem Licht, das dein Filament durchlässt, damit die Mitteltöne wie im "
      "Foto wirken."}},
    {"filament", {"Filamento", "Filament", "Filament", "Filament"}},
    {"light_per_mm", {"Luz a través de 1 mm", "Light through 1 mm", "Lumière à travers 1 mm", "Licht durch 1 mm"}},
    {"light_per_mm_hint",
     {"La parte de la luz que deja pasar 1 mm de tu filamento (PLA blanco: un 50 % aprox.); la usan la vista con "
      "luz y las litofanías ajustadas al filamento.",
      "The share of light that 1 mm of your filament lets through (white PLA: about 50%); the lit view and "
      "lithophanes matched to the filament use it.",
      "La part de lumière que laisse passer 1 mm de votre filament (PLA blanc\u00A0: environ 50\u00A0%)\u00A0; la "
      "vue éclairée et les lithophanies adaptées au filament s’en servent.",
      "Der Anteil des Lichts, den 1 mm deines Filaments durchlässt (weißes PLA: etwa 50 %); die beleuchtete "
      "Ansicht und auf das Filament abgestimmte Lithophanien verwenden ihn."}},
    {"wedge_print",
     {"Imprimir una tira de prueba", "Print a test strip", "Imprimer une bande de test", "Teststreifen drucken"}},
    {"wedge_choose",
     {"Escalón que se vio la mitad de claro que el más fino:", "Step that looked half as bright as the thinnest:",
      "Marche qui paraissait deux fois moins claire que la plus fine\u00A0:",
      "Stufe, die halb so hell wirkte wie die dünnste:"}},
    {"wedge_file", {"Tira de prueba", "Test strip", "Bande de test", "Teststreifen"}},
    {"colour_card_file", {"Carta de colores", "Colour card", "Nuancier", "Farbkarte"}},
    {"filaments", {"Filamentos", "Filaments", "Filaments", "Filamente"}},
    {"filaments_hint",
     {"Los filamentos de las litofanías en color y la luz que deja pasar 1 mm de cada uno en rojo, verde y azul. "
      "Los valores de partida son los típicos del PLA: calíbralos para los tuyos.",
      "The filaments colour lithophanes are printed in, and the light 1 mm of each lets through in red, green and "
      "blue. The starting values are typical for PLA: calibrate them for yours.",
      "Les filaments des lithophanies en couleur et la lumière que laisse passer 1 mm de chacun en rouge, vert et "
      "bleu. Les valeurs de départ sont celles d’un PLA courant\u00A0: calibrez-les pour les vôtres.",
      "Die Filamente für Farblithophanien und das Licht, das 1 mm von jedem in Rot, Grün und Blau durchlässt. Die "
      "Startwerte sind typisch für PLA: Kalibriere sie für deine."}},
    {"filament_light",
     {"Rojo {r} % · Verde {g} % · Azul {b} %", "Red {r}% · Green {g}% · Blue {b}%",
      "Rouge {r}\u00A0% · Vert {g}\u00A0% · Bleu {b}\u00A0%", "Rot {r} % · Grün {g} % · Blau {b} %"}},
    {"filament_add", {"Añadir filamento", "Add filament", "Ajouter un filament", "Filament hinzufügen"}},
    {"filament_new", {"Nuevo filamento", "New filament", "Nouveau filament", "Neues Filament"}},
    {"filament_default_name", {"Filamento {n}", "Filament {n}", "Filament {n}", "Filament {n}"}},
    {"filament_edit", {"Editar {name}", "Edit {name}", "Modifier {name}", "{name} bearbeiten"}},
    {"filament_remove", {"Quitar {name}", "Remove {name}", "Retirer {name}", "{name} entfernen"}},
    {"filament_up", {"Subir {name}", "Move {name} up", "Monter {name}", "{name} nach oben"}},
    {"filament_down", {"Bajar {name}", "Move {name} down", "Descendre {name}", "{name} nach unten"}},
    {"filament_name", {"Nombre", "Name", "Nom", "Name"}},
    {"filament_swatch",
     {"Color de la muestra (#RRGGBB)", "Swatch colour (#RRGGBB)", "Couleur de la pastille (#RRGGBB)",
      "Farbe des Musters (#RRGGBB)"}},
    {"light_red", {"Rojo a través de 1 mm", "Red through 1 mm", "Rouge à travers 1 mm", "Rot durch 1 mm"}},
    {"light_green", {"Verde a través de 1 mm", "Green through 1 mm", "Vert à travers 1 mm", "Grün durch 1 mm"}},
    {"light_blue", {"Azul a través de 1 mm", "Blue through 1 mm", "Bleu à travers 1 mm", "Blau durch 1 mm"}},
    {"filament_last_white",
     {"Tiene que quedar al menos un filamento blanco: es el que forma el relieve.",
      "At least one white filament has to stay: it carries the relief.",
      "Il doit rester au moins un filament blanc\u00A0: c’est lui qui porte le relief.",
      "Mindestens ein weißes Filament muss bleiben: Es trägt das Relief."}},
    {"filament_full",
     {"Caben {n} filamentos como mucho.", "There is room for {n} filaments at most.",
      "La liste compte {n}\u00A0filaments au plus.", "Es passen höchstens {n} Filamente in die Liste."}},
    {"filament_name_empty",
     {"Ponle un nombre al filamento.", "Give the filament a name.", "Donnez un nom au filament.",
      "Gib dem Filament einen Namen."}},
    {"filament_name_taken",
     {"Ya hay un filamento con ese nombre.", "Another filament already has that name.",
      "Un autre filament porte déjà ce nom.", "Ein anderes Filament heißt schon so."}},
    {"filament_colour_bad",
     {"Escribe el color como #RRGGBB, por ejemplo #F4F4F0.", "Write the colour as #RRGGBB, for example #F4F4F0.",
      "Écrivez la couleur sous la forme #RRGGBB, par exemple #F4F4F0.",
      "Gib die Farbe als #RRGGBB an, zum Beispiel #F4F4F0."}},
    {"colour_card_print",
     {"Imprimir una carta de colores", "Print a colour card", "Imprimer un nuancier", "Farbkarte drucken"}},
    {"calib_photo",
     {"Calibrar con una foto", "Calibrate from a photo", "Calibrer d’après une photo", "Mit einem Foto kalibrieren"}},
    {"calib_hint",
     {"Imprime la carta de colores con tus filamentos y los ajustes de siempre, ponla delante de la lámpara, hazle "
      "una foto y encuádrala: Vitrelle mide en ella cada filamento.",
      "Print the colour card in your filaments with your usual settings, hold it against the lamp, photograph it "
      "and frame it: Vitrelle measures every filament on it.",
      "Imprimez le nuancier avec vos filaments et vos réglages habituels, placez-le devant la lampe, "
      "photographiez-le et cadrez-le\u00A0: Vitrelle y mesure chaque filament.",
      "Drucke die Farbkarte mit deinen Filamenten und den üblichen Einstellungen, halte sie vor die Lampe, "
      "fotografiere sie und wähle sie als Ausschnitt: Vitrelle misst darauf jedes Filament."}},
    {"calib_title",
     {"Calibrar los filamentos", "Calibrate the filaments", "Calibrer les filaments", "Filamente kalibrieren"}},
    {"calib_intro",
     {"Luz que deja pasar 1 mm de cada filamento, antes → ahora:", "Light through 1 mm of each filament, before → after:",
      "Lumière à travers 1 mm de chaque filament, avant → après\u00A0:",
      "Licht durch 1 mm jedes Filaments, vorher → nachher:"}},
    {"calib_row",
     {"{name}: rojo {r} % · verde {g} % · azul {b} %", "{name}: red {r}% · green {g}% · blue {b}%",
      "{name}\u00A0: rouge {r}\u00A0% · vert {g}\u00A0% · bleu {b}\u00A0%", "{name}: Rot {r} % · Grün {g} % · Blau {b} %"}},
    {"calib_good",
     {"Buen ajuste: la foto se aparta de él un {p} % de media.", "A good fit: the photo strays from it by {p}% on average.",
      "Bon ajustement\u00A0: la photo s’en écarte de {p}\u00A0% en moyenne.",
      "Gute Anpassung: Das Foto weicht im Mittel um {p} % davon ab."}},
    {"calib_fair",
     {"Ajuste aceptable: la foto se aparta de él un {p} % de media.",
      "A fair fit: the photo strays from it by {p}% on average.",
      "Ajustement correct\u00A0: la photo s’en écarte de {p}\u00A0% en moyenne.",
      "Brauchbare Anpassung: Das Foto weicht im Mittel um {p} % davon ab."}},
    {"calib_poor",
     {"Ajuste dudoso: la foto se aparta de él un {p} % de media.",
      "A doubtful fit: the photo strays from it by {p}% on average.",
      "Ajustement douteux\u00A0: la photo s’en écarte de {p}\u00A0% en moyenne.",
      "Zweifelhafte Anpassung: Das Foto weicht im Mittel um {p} % davon ab."}},
    {"calib_retry",
     {"Para afinarlo, repite la foto más nítida y con toda la carta delante de la lámpara.",
      "For a closer fit, take the photo again, sharper and with the whole card in front of the lamp.",
      "Pour l’affiner, reprenez la photo plus nette et avec tout le nuancier devant la lampe.",
      "Für eine genauere Anpassung mach das Foto noch einmal, schärfer und mit der ganzen Karte vor der Lampe."}},
    {"calib_too_small",
     {"La carta sale demasiado pequeña en la foto: acércate o encuadra solo la carta.",
      "The card is too small in the photo: get closer, or frame just the card.",
      "Le nuancier est trop petit sur la photo\u00A0: rapprochez-vous ou cadrez seulement le nuancier.",
      "Die Karte ist auf dem Foto zu klein: Geh näher heran oder wähle nur die Karte als Ausschnitt."}},
    {"calib_unreadable",
     {"Algunos cuadros salen demasiado oscuros o quemados para medirlos: que la lámpara ilumine toda la carta por "
      "igual y que el blanco no salga quemado.",
      "Some patches are too dark or burnt out to be measured: light the whole card evenly from behind and keep the "
      "white from burning out.",
      "Certaines cases sont trop sombres ou brûlées pour être mesurées\u00A0: éclairez tout le nuancier de façon "
      "égale par l’arrière, sans brûler le blanc.",
      "Einige Felder sind zu dunkel oder überstrahlt, um sie zu messen: Beleuchte die ganze Karte gleichmäßig von "
      "hinten, ohne dass das Weiß ausbrennt."}},
    {"calib_misplaced",
     {"Los cuadros no están donde la carta los tiene: ajusta el recorte justo a los bordes de la carta.",
      "The patches are not where the card has them: fit the frame exactly to the card’s edges.",
      "Les cases ne sont pas là où le nuancier les place\u00A0: ajustez le cadre exactement aux bords du nuancier.",
      "Die Felder liegen nicht dort, wo die Karte sie hat: Passe den Ausschnitt genau an die Ränder der Karte an."}},
    {"calib_not_white",
     {"Con estos valores, {name} dejaría de contar como blanco y no podría formar el relieve, así que no se guardan. "
      "Comprueba que la lámpara dé luz blanca y repite la foto.",
      "With these values {name} would no longer count as white and could not carry the relief, so they are not "
      "saved. Check that the lamp gives white light and take the photo again.",
      "Avec ces valeurs, {name} ne compterait plus comme blanc et ne pourrait plus porter le relief\u00A0: elles ne "
      "sont donc pas enregistrées. Vérifiez que la lampe éclaire en blanc et reprenez la photo.",
      "Mit diesen Werten gälte {name} nicht mehr als weiß und könnte das Relief nicht tragen, deshalb werden sie "
      "nicht gespeichert. Prüfe, ob die Lampe weißes Licht gibt, und mach das Foto noch einmal."}},
    {"calib_failed",
     {"No se pudo leer la carta de colores en esta foto. Encuadra solo la carta, con la lámpara detrás, y vuelve a "
      "intentarlo.",
      "The colour card could not be read in this photo. Frame just the card, with the lamp behind it, and try again.",
      "Impossible de lire le nuancier sur cette photo. Cadrez seulement le nuancier, lampe derrière, et réessayez.",
      "Die Farbkarte ließ sich auf diesem Foto nicht lesen. Wähle nur die Karte als Ausschnitt, mit der Lampe "
      "dahinter, und versuch es noch einmal."}},
    {"frame", {"Marco", "Frame", "Cadre", "Rahmen"}},
    {"foot",
     {"Soporte para que se mantenga de pie", "Stand so it stays upright", "Pied pour qu’elle tienne debout",
      "Standfuß, damit sie aufrecht steht"}},
    {"foot_hint",
     {"Una base debajo, para ponerla de pie delante de una luz.",
      "A base underneath, to stand it in front of a light.",
      "Un socle dessous, pour la poser debout devant une lumière.",
      "Ein Sockel darunter, um sie vor ein Licht zu stellen."}},
    {"cyl_base",
     {"Base con agujero para la luz", "Base with a hole for the light", "Socle avec un trou pour la lumière",
      "Boden mit Loch für das Licht"}},
    {"cyl_base_hint",
     {"Para meter dentro una vela LED, un disco LED o una bombilla pequeña.",
      "To put an LED candle, an LED puck or a small bulb inside.",
      "Pour placer à l’intérieur une bougie LED, une pastille LED ou une petite ampoule.",
      "Um eine LED-Kerze, ein LED-Puck-Licht oder eine kleine Glühbirne hineinzustellen."}},
    {"base_hole", {"Agujero de la base", "Base hole", "Trou du socle", "Loch im Boden"}},
    {"brightness", {"Brillo", "Brightness", "Luminosité", "Helligkeit"}},
    {"contrast", {"Contraste", "Contrast", "Contraste", "Kontrast"}},
    {"invert", {"Negativo", "Negative", "Négatif", "Negativ"}},
    {"invert_hint",
     {"Intercambia claros y oscuros.", "Swaps light and dark.", "Inverse le clair et le foncé.",
      "Vertauscht Hell und Dunkel."}},
    {"sec_lamp_shape", {"Silueta", "Silhouette", "Silhouette", "Silhouette"}},
    {"preset_cylinder", {"Cilindro", "Cylinder", "Cylindre", "Zylinder"}},
    {"preset_vase", {"Jarrón", "Vase", "Vase", "Vase"}},
    {"preset_globe", {"Globo", "Globe", "Globe", "Kugel"}},
    {"preset_cone", {"Cono", "Cone", "Cône", "Kegel"}},
    {"preset_bell", {"Campana", "Bell", "Cloche", "Glocke"}},
    {"preset_hourglass", {"Reloj de arena", "Hourglass", "Sablier", "Sanduhr"}},
    {"profile_hint",
     {"Arrastra los puntos naranjas hacia los lados: es la lámpara de abajo arriba.",
      "Drag the orange points sideways: this is the lamp from bottom to top.",
      "Faites glisser les points orange sur les côtés\u00A0: c’est la lampe, de bas en haut.",
      "Ziehe die orangefarbenen Punkte zur Seite: Das ist die Lampe von unten nach oben."}},
    {"profile_editor", {"Silueta de la lámpara", "Lamp silhouette", "Silhouette de la lampe", "Silhouette der Lampe"}},
    {"profile_editor_point",
     {"Punto {n} de {count}, contando desde abajo: ancho {w}",
      "Point {n} of {count}, counting from the bottom: width {w}",
      "Point {n} sur {count}, en partant du bas\u00A0: largeur {w}",
      "Punkt {n} von {count}, von unten gezählt: Breite {w}"}},
    {"profile_editor_keys",
     {"Tab pasa al punto siguiente; las flechas izquierda y derecha estrechan o ensanchan la lámpara a esa altura, "
      "con Mayús en pasos mayores.",
      "Tab moves to the next point; the left and right arrow keys make the lamp narrower or wider at that height, "
      "in larger steps with Shift.",
      "Tab passe au point suivant\u00A0; les flèches gauche et droite rétrécissent ou élargissent la lampe à cette "
      "hauteur, par pas plus grands avec Maj.",
      "Tab springt zum nächsten Punkt; die Pfeiltasten links und rechts machen die Lampe an dieser Stelle schmaler "
      "oder breiter, mit Umschalt in größeren Schritten."}},
    {"height", {"Altura", "Height", "Hauteur", "Höhe"}},
    {"diameter", {"Diámetro máximo", "Maximum diameter", "Diamètre maximal", "Maximaler Durchmesser"}},
    {"wall", {"Grosor de pared", "Wall thickness", "Épaisseur de paroi", "Wandstärke"}},
    {"sec_style", {"Estilo", "Style", "Style", "Stil"}},
    {"twist", {"Giro", "Twist", "Torsion", "Drehung"}},
    {"ribs", {"Nervios", "Ribs", "Nervures", "Rippen"}},
    {"rib_depth", {"Profundidad de los nervios", "Rib depth", "Profondeur des nervures", "Rippentiefe"}},
    {"waves", {"Ondas", "Waves", "Ondulations", "Wellen"}},
    {"wave_depth", {"Profundidad de las ondas", "Wave depth", "Profondeur des ondulations", "Wellentiefe"}},
    {"sec_holes", {"Agujeros", "Holes", "Trous", "Löcher"}},
    {"holes_none", {"Sin agujeros", "No holes", "Sans trous", "Keine Löcher"}},
    {"holes_grid", {"Cuadrícula", "Grid", "Grille", "Raster"}},
    {"holes_bricks", {"Ladrillos", "Bricks", "Briques", "Ziegel"}},
    {"holes_diamonds", {"Rombos", "Diamonds", "Losanges", "Rauten"}},
    {"holes_slots", {"Ranuras", "Slots", "Fentes", "Schlitze"}},
    {"holes_spiral", {"Espiral", "Spiral", "Spirale", "Spirale"}},
    {"hole_size", {"Tamaño de los agujeros", "Hole size", "Taille des trous", "Lochgröße"}},
    {"sec_base", {"Base para la luz", "Base for the light", "Socle pour la lumière", "Sockel für das Licht"}},
    {"base_none", {"Sin base", "No base", "Sans socle", "Kein Sockel"}},
    {"base_e14", {"Bombilla E14", "E14 bulb", "Ampoule E14", "Glühbirne E14"}},
    {"base_e27", {"Bombilla E27", "E27 bulb", "Ampoule E27", "Glühbirne E27"}},
    {"base_led", {"Disco o vela LED", "LED puck or candle", "Pastille ou bougie LED", "LED-Puck oder -Kerze"}},
    {"base_custom", {"Personalizada", "Custom", "Personnalisé", "Eigene Größe"}},
    {"base_hint_none",
     {"Sin fondo: colócala sobre una luz o cuélgala.", "No bottom: place it over a light or hang it.",
      "Sans fond\u00A0: posez-la sur une lumière ou suspendez-la.",
      "Ohne Boden: Stell sie über ein Licht oder häng sie auf."}},
    {"base_hint_e14",
     {"Agujero de 29 mm para un portalámparas E14 con anilla (rosca pequeña).",
      "29 mm hole for an E14 lamp holder with ring (small thread).",
      "Trou de 29 mm pour une douille E14 avec bague (petit pas de vis).",
      "Loch mit 29 mm für eine E14-Fassung mit Ring (kleines Gewinde)."}},
    {"base_hint_e27",
     {"Agujero de 40,5 mm para un portalámparas E27 con anilla (rosca normal).",
      "40.5 mm hole for an E27 lamp holder with ring (standard thread).",
      "Trou de 40,5 mm pour une douille E27 avec bague (pas de vis standard).",
      "Loch mit 40,5 mm für eine E27-Fassung mit Ring (Standardgewinde)."}},
    {"base_hint_led",
     {"Agujero de 39 mm: cabe una vela LED o deja ver un disco LED de pilas.",
      "39 mm hole: fits an LED candle or shows a battery LED puck.",
      "Trou de 39 mm\u00A0: accueille une bougie LED ou laisse voir une pastille LED à piles.",
      "Loch mit 39 mm: Passend für eine LED-Kerze, oder ein LED-Puck-Licht mit Batterie leuchtet hindurch."}},
    {"base_hint_custom",
     {"Mide tu portalámparas o tu luz y pon el agujero que necesites.",
      "Measure your lamp holder or light and set the hole you need.",
      "Mesurez votre douille ou votre lumière et réglez le trou nécessaire.",
      "Miss deine Fassung oder dein Licht und stell das passende Loch ein."}},
    {"base_too_big",
     {"El agujero no cabe en el fondo de la lámpara: ensánchala por abajo o elige otra base.",
      "The hole does not fit in the bottom of the lamp: make it wider at the bottom or choose another base.",
      "Le trou ne tient pas dans le fond de la lampe\u00A0: élargissez-la en bas ou choisissez un autre socle.",
      "Das Loch passt nicht in den Boden der Lampe: Mach sie unten breiter oder wähle einen anderen Sockel."}},
    {"sec_figure_type", {"Tipo de figura", "Figure type", "Type de figurine", "Figurentyp"}},
    {"fig_stand", {"De pie con base", "Standing with base", "Debout sur socle", "Stehend mit Sockel"}},
    {"fig_keychain", {"Llavero", "Keychain", "Porte-clés", "Schlüsselanhänger"}},
    {"fig_medal", {"Medallón redondo", "Round medallion", "Médaillon rond", "Rundes Medaillon"}},
    {"fig_hint_stand",
     {"La silueta de la foto, en relieve, de pie sobre una base. Funciona mejor con fotos de fondo liso.",
      "The photo silhouette, in relief, standing on a base. Works best with plain-background photos.",
      "La silhouette de la photo, en relief, debout sur un socle. Fonctionne mieux avec des photos sur fond uni.",
      "Die Silhouette des Fotos als Relief, stehend auf einem Sockel. Klappt am besten mit Fotos vor "
      "einfarbigem Hintergrund."}},
    {"fig_hint_keychain",
     {"La silueta en relieve, tumbada, con una anilla para la llave.",
      "The silhouette in relief, lying flat, with a ring for the key.",
      "La silhouette en relief, à plat, avec un anneau pour la clé.",
      "Die Silhouette als Relief, flach liegend, mit einem Ring für den Schlüssel."}},
    {"fig_hint_medal",
     {"El centro de la foto en un círculo con borde, en relieve.",
      "The centre of the photo in a circle with a rim, in relief.",
      "Le centre de la photo dans un cercle avec un rebord, en relief.",
      "Die Mitte des Fotos in einem Kreis mit Rand, als Relief."}},
    {"size", {"Tamaño", "Size", "Taille", "Größe"}},
    {"relief", {"Relieve", "Relief", "Relief", "Relief"}},
    {"base_thick", {"Grosor de la base", "Base thickness", "Épaisseur du socle", "Sockeldicke"}},
    {"sec_background", {"Fondo de la foto", "Photo background", "Arrière-plan de la photo", "Fotohintergrund"}},
    {"remove_bg", {"Quitar el fondo", "Remove the background", "Supprimer l’arrière-plan", "Hintergrund entfernen"}},
    {"remove_bg_hint",
     {"Deja solo la figura (lo que no es del color de los bordes de la foto).",
      "Keeps only the figure (what is not the colour of the photo edges).",
      "Ne garde que la figure (ce qui n’a pas la couleur des bords de la photo).",
      "Behält nur die Figur (alles, was nicht die Farbe der Fotoränder hat)."}},
    {"tolerance",
     {"Cuánto fondo quitar", "How much background to remove", "Quantité d’arrière-plan à supprimer",
      "Wie viel Hintergrund entfernt wird"}},
    {"export_stl",
     {"Crear archivo para imprimir (STL)", "Create file to print (STL)", "Créer le fichier à imprimer (STL)",
      "Druckdatei erstellen (STL)"}},
    {"export_3mf",
     {"Crear archivo para imprimir (3MF)", "Create file to print (3MF)", "Créer le fichier à imprimer (3MF)",
      "Druckdatei erstellen (3MF)"}},
    {"exporting", {"Creando la pieza…", "Creating the part…", "Création de la pièce…", "Teil wird erstellt…"}},
    {"export_wait",
     {"El archivo aún se está creando…", "The file is still being created…",
      "Le fichier est encore en cours de création…", "Die Datei wird noch erstellt…"}},
    {"export_failed",
     {"No se pudo crear el archivo.", "The file could not be created.", "Impossible de créer le fichier.",
      "Die Datei konnte nicht erstellt werden."}},
    {"export_done", {"¡Pieza lista!", "Part ready!", "Pièce prête\u00A0!", "Teil fertig!"}},
    {"export_size",
     {"Tamaño: {x} × {y} × {z} mm · archivo de {mb} MB.", "Size: {x} × {y} × {z} mm · {mb} MB file.",
      "Taille\u00A0: {x} × {y} × {z} mm · fichier de {mb} Mo.", "Größe: {x} × {y} × {z} mm · Datei mit {mb} MB."}},
    {"export_stand_in",
     {"No se pudo abrir la foto original, así que el archivo se creó a partir de la imagen de la vista previa, con "
      "menos detalle.",
      "The original photo could not be opened, so the file was made from the preview picture, with less detail.",
      "La photo d’origine n’a pas pu être ouverte\u00A0: le fichier a été créé à partir de l’image de l’aperçu, avec "
      "moins de détails.",
      "Das Originalfoto konnte nicht geöffnet werden, daher wurde die Datei aus dem Vorschaubild erstellt, mit "
      "weniger Details."}},
    {"replace_title", {"¿Reemplazar el archivo?", "Replace the file?", "Remplacer le fichier\u00A0?", "Datei ersetzen?"}},
    {"replace_title_many",
     {"¿Reemplazar los archivos?", "Replace the files?", "Remplacer les fichiers\u00A0?", "Dateien ersetzen?"}},
    {"replace_one",
     {"«{file}» ya existe en {folder}. ¿Quieres reemplazarlo?",
      "\"{file}\" already exists in {folder}. Do you want to replace it?",
      "«\u00A0{file}\u00A0» existe déjà dans {folder}. Voulez-vous le remplacer\u00A0?",
      "„{file}“ gibt es in {folder} schon. Möchtest du die Datei ersetzen?"}},
    {"replace_many",
     {"Estos archivos ya existen en {folder}: {files}. ¿Quieres reemplazarlos?",
      "These files already exist in {folder}: {files}. Do you want to replace them?",
      "Ces fichiers existent déjà dans {folder}\u00A0: {files}. Voulez-vous les remplacer\u00A0?",
      "Diese Dateien gibt es in {folder} schon: {files}. Möchtest du sie ersetzen?"}},
    {"replace_more", {"y {n} más", "and {n} more", "et {n} autres", "und {n} weitere"}},
    {"replace", {"Reemplazar", "Replace", "Remplacer", "Ersetzen"}},
    {"export_progress",
     {"Creando el archivo: {p}", "Creating the file: {p}", "Création du fichier\u00A0: {p}",
      "Datei wird erstellt: {p}"}},
    {"export_progress_name",
     {"Progreso de la exportación", "Export progress", "Progression de l’exportation", "Exportfortschritt"}},
    {"export_cancelling", {"Cancelando…", "Cancelling…", "Annulation…", "Wird abgebrochen…"}},
    {"wedge_steps",
     {"Escalones, según sus muescas: {steps}.", "Steps, by their notches: {steps}.",
      "Marches, d’après leurs encoches\u00A0: {steps}.", "Stufen, nach ihren Kerben: {steps}."}},
    {"big_file_hint",
     {"Archivo grande: activa «Archivos más ligeros» en Ajustes para escribir el mismo modelo con muchos menos "
      "triángulos.",
      "Large file: turn on \"Smaller files\" in Settings to write the same model with far fewer triangles.",
      "Fichier volumineux\u00A0: activez «\u00A0Fichiers plus légers\u00A0» dans les Réglages pour écrire le même "
      "modèle avec bien moins de triangles.",
      "Große Datei: Schalte in den Einstellungen „Kleinere Dateien“ ein, um dasselbe Modell mit viel weniger "
      "Dreiecken zu schreiben."}},
    {"open_in_slicer",
     {"Ábrelo en el programa de tu impresora (Cura, Anycubic Slicer, Bambu Studio, PrusaSlicer, Orca, Creality "
      "Print…) e imprime. Las medidas ya están en milímetros.",
      "Open it in your printer software (Cura, Anycubic Slicer, Bambu Studio, PrusaSlicer, Orca, Creality "
      "Print…) and print. Sizes are already in millimetres.",
      "Ouvrez-le dans le logiciel de votre imprimante (Cura, Anycubic Slicer, Bambu Studio, PrusaSlicer, Orca, "
      "Creality Print…) et imprimez. Les dimensions sont déjà en millimètres.",
      "Öffne sie in der Software deines Druckers (Cura, Anycubic Slicer, Bambu Studio, PrusaSlicer, Orca, "
      "Creality Print…) und drucke. Die Maße sind bereits in Millimetern."}},
    {"open_in_slicer_3mf",
     {"Ábrelo en el programa de tu impresora (Bambu Studio, PrusaSlicer, Orca, Cura, Creality Print…) e imprime. "
      "Todo aparece en la placa con su nombre y en milímetros.",
      "Open it in your printer software (Bambu Studio, PrusaSlicer, Orca, Cura, Creality Print…) and print. "
      "Everything arrives on the plate with its name, in millimetres.",
      "Ouvrez-le dans le logiciel de votre imprimante (Bambu Studio, PrusaSlicer, Orca, Cura, Creality Print…) et "
      "imprimez. Tout arrive sur le plateau avec son nom, en millimètres.",
      "Öffne sie in der Software deines Druckers (Bambu Studio, PrusaSlicer, Orca, Cura, Creality Print…) und "
      "drucke. Alles landet mit Namen und in Millimetern auf der Druckplatte."}},
    {"any_printer",
     {"Funciona con cualquier impresora 3D de filamento.", "Works with any filament 3D printer.",
      "Fonctionne avec toute imprimante 3D à filament.", "Funktioniert mit jedem Filament-3D-Drucker."}},
    {"tips_title", {"Consejos de impresión", "Printing tips", "Conseils d’impression", "Drucktipps"}},
    {"tips_litho",
     {"PLA blanco, de pie (tal como se exporta), relleno del 100 %, capas de 0,12–0,16 mm y velocidad baja. "
      "Añade un borde (brim) para que no se caiga.",
      "White PLA, standing up (as exported), 100% infill, 0.12–0.16 mm layers and low speed. Add a brim so it "
      "does not fall over.",
      "PLA blanc, debout (telle qu’exportée), remplissage à 100\u00A0%, couches de 0,12–0,16 mm et vitesse lente. "
      "Ajoutez une bordure (brim) pour qu’elle ne tombe pas.",
      "Weißes PLA, stehend (wie exportiert), 100 % Füllung, Schichten von 0,12–0,16 mm und niedrige Geschwindigkeit. "
      "Füge einen Rand (Brim) hinzu, damit sie nicht umfällt."}},
    {"tips_lamp",
     {"PLA blanco o translúcido, tal como se exporta (base abajo), 2–3 perímetros, sin soportes en formas "
      "lisas. Usa bombillas LED (no se calientan).",
      "White or translucent PLA, as exported (base down), 2–3 perimeters, no supports for smooth shapes. Use "
      "LED bulbs (they stay cool).",
      "PLA blanc ou translucide, telle qu’exportée (socle en bas), 2–3 périmètres, sans supports pour les formes "
      "lisses. Utilisez des ampoules LED (elles restent froides).",
      "Weißes oder transluzentes PLA, wie exportiert (Boden unten), 2–3 Perimeter, ohne Stützen bei glatten "
      "Formen. Verwende LED-Lampen (sie bleiben kühl)."}},
    {"tips_figure",
     {"Cualquier color, tal como se exporta. Figuras de pie: añade un borde (brim) a la base. Capas de 0,12 mm "
      "para que se note el relieve.",
      "Any colour, as exported. Standing figures: add a brim to the base. 0.12 mm layers so the relief shows.",
      "N’importe quelle couleur, telle qu’exportée. Figurines debout\u00A0: ajoutez une bordure (brim) au socle. "
      "Couches de 0,12 mm pour faire ressortir le relief.",
      "Jede Farbe, wie exportiert. Stehende Figuren: Füge am Sockel einen Rand (Brim) hinzu. Schichten von "
      "0,12 mm, damit das Relief sichtbar wird."}},
    {"tips_wedge",
     {"Imprímela como una litofanía, con el mismo filamento y los mismos ajustes. Ponla delante de la lámpara que "
      "vayas a usar y busca el escalón que se vea la mitad de claro que el más fino (el de una muesca); luego elige "
      "ese escalón en Ajustes, en la sección Filamento.",
      "Print it like a lithophane, with the same filament and settings. Hold it against the lamp you will use and "
      "find the step that looks half as bright as the thinnest one (the one with one notch); then choose that step "
      "in Settings, under Filament.",
      "Imprimez-la comme une lithophanie, avec le même filament et les mêmes réglages. Placez-la devant la lampe "
      "que vous utiliserez et repérez la marche qui paraît deux fois moins claire que la plus fine (celle à une "
      "encoche)\u00A0; choisissez ensuite cette marche dans Réglages, section Filament.",
      "Drucke ihn wie eine Lithophanie, mit demselben Filament und denselben Einstellungen. Halte ihn vor die "
      "Lampe, die du verwenden wirst, und suche die Stufe, die halb so hell wirkt wie die dünnste (die mit einer "
      "Kerbe); wähle diese Stufe dann in den Einstellungen unter Filament."}},
    {"printers", {"Impresoras", "Printers", "Imprimantes", "Drucker"}},
    {"printers_text",
     {"Vitrelle crea archivos STL, el formato que abren todos los programas de impresión 3D, o 3MF, que los "
      "laminadores actuales abren con cada pieza en la placa. Funciona con cualquier impresora de filamento: "
      "Anycubic, Creality, Bambu Lab, Prusa, Elegoo, Artillery, Sovol…",
      "Vitrelle creates STL files, the format every 3D printing program opens, or 3MF files, which modern "
      "slicers open with every part on the plate. It works with any filament printer: Anycubic, Creality, "
      "Bambu Lab, Prusa, Elegoo, Artillery, Sovol…",
      "Vitrelle crée des fichiers STL, le format qu’ouvrent tous les logiciels d’impression 3D, ou 3MF, que les "
      "trancheurs récents ouvrent avec chaque pièce sur le plateau. Il fonctionne avec toute imprimante à "
      "filament\u00A0: Anycubic, Creality, Bambu Lab, Prusa, Elegoo, Artillery, Sovol…",
      "Vitrelle erstellt STL-Dateien, das Format, das jedes 3D-Druckprogramm öffnet, oder 3MF-Dateien, die "
      "aktuelle Slicer mit jedem Teil auf der Druckplatte öffnen. Es funktioniert mit jedem Filamentdrucker: "
      "Anycubic, Creality, Bambu Lab, Prusa, Elegoo, Artillery, Sovol…"}},
    {"kind_monument", {"Monumento 3D", "3D monument", "Monument 3D", "3D-Monument"}},
    {"kind_monument_sub",
     {"Torre Eiffel, catedrales, edificios… en 3D de verdad, a partir de una foto frontal (y una lateral si no "
      "es igual por todos lados).",
      "Eiffel Tower, cathedrals, buildings… in real 3D, from a front photo (and a side one if it is not the same "
      "all round).",
      "Tour Eiffel, cathédrales, bâtiments… en vraie 3D, à partir d’une photo de face (et d’une de côté s’il "
      "n’est pas identique tout autour).",
      "Eiffelturm, Kathedralen, Gebäude… in echtem 3D, aus einem Foto von vorn (und einem von der Seite, wenn es "
      "nicht rundum gleich aussieht)."}},
    {"kind_fixture", {"Piezas de lámpara", "Lamp parts", "Pièces de lampe", "Lampenteile"}},
    {"kind_fixture_sub",
     {"Lámpara de pie (base, tramos de tubo que se enroscan y un cabezal para el portalámparas) y un florón "
      "para colgarla del techo.",
      "Floor lamp (base, screw-together tube sections and a head for the bulb holder) and a canopy to hang it "
      "from the ceiling.",
      "Lampadaire (socle, tronçons de tube vissables et une tête pour la douille) et une rosace pour la "
      "suspendre au plafond.",
      "Stehlampe (Fuß, verschraubbare Rohrstücke und ein Kopf für die Fassung) und ein Baldachin, um sie an die "
      "Decke zu hängen."}},
    {"name_monument", {"Monumento {n}", "Monument {n}", "Monument {n}", "Monument {n}"}},
    {"name_fixture", {"Piezas de lámpara {n}", "Lamp parts {n}", "Pièces de lampe {n}", "Lampenteile {n}"}},
    {"tips_monument",
     {"Tal como sale, con la base abajo. Capas de 0,12 a 0,16 mm. Si tiene partes muy finas (agujas, antenas), "
      "imprime más despacio o más grande; usa un borde (brim) si no tiene base.",
      "As it comes, base down. Layers of 0.12 to 0.16 mm. If it has very thin parts (spires, antennas), print "
      "slower or bigger; use a brim if it has no base.",
      "Tel qu’exporté, socle en bas. Couches de 0,12 à 0,16 mm. S’il a des parties très fines (flèches, antennes), "
      "imprimez plus lentement ou plus grand\u00A0; utilisez une bordure (brim) s’il n’a pas de socle.",
      "So wie exportiert, Sockel nach unten. Schichten von 0,12 bis 0,16 mm. Bei sehr dünnen Teilen "
      "(Turmspitzen, Antennen) langsamer oder größer drucken; ohne Sockel einen Rand (Brim) verwenden."}},
    {"tips_fixture",
     {"Cada pieza tal como sale, sin soportes. Roscas con 3 o 4 paredes. La base con un 30-50 % de relleno "
      "para que pese. Prueba primero a enroscar dos tramos: si cuesta, sube la holgura; si queda flojo, bájala.",
      "Each part as it comes, no supports. Threads with 3 or 4 walls. The base with 30-50 % infill so it is "
      "heavy. First try screwing two sections together: if it is hard, raise the clearance; if loose, lower it.",
      "Chaque pièce telle qu’exportée, sans supports. Filetages avec 3 ou 4 parois. Le socle avec 30-50\u00A0% de "
      "remplissage pour qu’il soit lourd. Vissez d’abord deux tronçons ensemble pour essayer\u00A0: si c’est "
      "dur, augmentez le jeu\u00A0; si c’est lâche, réduisez-le.",
      "Jedes Teil so wie exportiert, ohne Stützen. Gewinde mit 3 oder 4 Wänden. Den Fuß mit 30-50 % Füllung, "
      "damit er schwer ist. Schraube zuerst probeweise zwei Rohrstücke zusammen: Geht es schwer, erhöhe das "
      "Spiel; ist es locker, verringere es."}},
    {"crop", {"Recortar", "Crop", "Recadrer", "Zuschneiden"}},
    {"crop_title", {"Recortar la foto", "Crop the photo", "Recadrer la photo", "Foto zuschneiden"}},
    {"crop_hint",
     {"Mueve las esquinas o arrastra el marco. Solo se usa lo que queda dentro.",
      "Move the corners or drag the frame. Only what is inside is used.",
      "Déplacez les coins ou faites glisser le cadre. Seul ce qui est à l’intérieur est utilisé.",
      "Verschiebe die Ecken oder ziehe den Rahmen. Verwendet wird nur, was innen liegt."}},
    {"crop_auto", {"Automático", "Automatic", "Automatique", "Automatisch"}},
    {"crop_full", {"Foto completa", "Whole photo", "Photo entière", "Ganzes Foto"}},
    {"crop_done", {"Listo", "Done", "Terminé", "Fertig"}},
    {"crop_auto_done",
     {"Foto recortada automáticamente. Puedes ajustarla en «Recortar».",
      "Photo cropped automatically. You can adjust it in \"Crop\".",
      "Photo recadrée automatiquement. Vous pouvez l’ajuster dans «\u00A0Recadrer\u00A0».",
      "Foto automatisch zugeschnitten. Du kannst es unter „Zuschneiden“ anpassen."}},
    {"viewer_name", {"Vista previa 3D", "3D preview", "Aperçu 3D", "3D-Vorschau"}},
    {"save_failed",
     {"No se pudo guardar el diseño en este dispositivo.", "The design could not be saved on this device.",
      "Impossible d’enregistrer la création sur cet appareil.",
      "Der Entwurf konnte auf diesem Gerät nicht gespeichert werden."}},
    {"undo", {"Deshacer", "Undo", "Annuler", "Rückgängig"}},
    {"redo", {"Rehacer", "Redo", "Rétablir", "Wiederholen"}},
    {"done_open_slicer",
     {"Abrir en el laminador", "Open in slicer", "Ouvrir dans le trancheur", "Im Slicer öffnen"}},
    {"done_show_folder", {"Mostrar en la carpeta", "Show in folder", "Afficher dans le dossier", "Im Ordner zeigen"}},
    {"viewer_keys",
     {"Las flechas giran el modelo, + y − acercan o alejan, Inicio restablece la vista.",
      "Arrow keys turn the model, + and − zoom, Home resets the view.",
      "Les flèches font pivoter le modèle, + et − zooment, Origine rétablit la vue.",
      "Pfeiltasten drehen das Modell, + und − zoomen, Pos1 stellt die Ansicht zurück."}},
    {"crop_area_name", {"Marco de recorte", "Crop frame", "Cadre de recadrage", "Zuschneiderahmen"}},
    {"crop_area_value",
     {"Izquierda {left}, arriba {top}, derecha {right}, abajo {bottom}",
      "Left {left}, top {top}, right {right}, bottom {bottom}",
      "Gauche {left}, haut {top}, droite {right}, bas {bottom}",
      "Links {left}, oben {top}, rechts {right}, unten {bottom}"}},
    {"crop_area_keys",
     {"Las flechas mueven el marco; con Mayús, mueven la esquina inferior derecha.",
      "Arrow keys move the frame; with Shift, they move the bottom-right corner.",
      "Les flèches déplacent le cadre\u00A0; avec Maj, elles déplacent le coin inférieur droit.",
      "Pfeiltasten verschieben den Rahmen, mit Umschalt die untere rechte Ecke."}},
    {"export_parts",
     {"Se crearon {n} archivos, uno por pieza:", "{n} files were created, one per part:",
      "{n} fichiers ont été créés, un par pièce\u00A0:", "{n} Dateien wurden erstellt, eine pro Teil:"}},
    {"export_parts_3mf",
     {"Un archivo con las {n} piezas, colocadas una al lado de otra en la placa:",
      "One file with the {n} parts, laid side by side on the plate:",
      "Un seul fichier avec les {n} pièces, posées côte à côte sur le plateau\u00A0:",
      "Eine Datei mit allen {n} Teilen, nebeneinander auf der Druckplatte:"}},
    {"export_file_mb", {"Archivo de {mb} MB.", "{mb} MB file.", "Fichier de {mb} Mo.", "Datei mit {mb} MB."}},
    {"colour_slots",
     {"Carga cada filamento en la ranura de tu impresora que le corresponde, en este orden:",
      "Load each filament into its slot on your printer, in this order:",
      "Chargez chaque filament dans son emplacement sur votre imprimante, dans cet ordre\u00A0:",
      "Lege jedes Filament in seinen Slot am Drucker ein, in dieser Reihenfolge:"}},
    {"colour_slot", {"Ranura {n}: {name}", "Slot {n}: {name}", "Emplacement {n}\u00A0: {name}", "Slot {n}: {name}"}},
    {"print_copies", {"imprimir {n} veces", "print {n}", "imprimer {n} fois", "{n}-mal drucken"}},
    {"copies_in_file", {"{n} copias", "{n} copies", "{n} exemplaires", "{n} Stück"}},
    {"part_base", {"Base", "Base", "Socle", "Fuß"}},
    {"part_pole", {"Tubo", "Tube", "Tube", "Rohr"}},
    {"part_head", {"Cabezal", "Head", "Tête", "Kopf"}},
    {"part_plate", {"Placa de techo", "Ceiling plate", "Plaque de plafond", "Deckenplatte"}},
    {"part_canopy", {"Florón", "Canopy", "Rosace", "Baldachin"}},
    {"sec_fixture_type", {"Qué lámpara", "Which lamp", "Quelle lampe", "Welche Lampe"}},
    {"fx_floor",
     {"Lámpara de pie o de mesa", "Floor or table lamp", "Lampadaire ou lampe de table", "Steh- oder Tischlampe"}},
    {"fx_ceiling", {"Lámpara de techo", "Ceiling lamp", "Plafonnier", "Deckenlampe"}},
    {"fx_hint_floor",
     {"La base (con una ranura debajo para el cable), el tubo dividido en tramos que se enroscan y el cabezal. "
      "El cabezal aloja una tuerca M10 y el tubo roscado M10 donde se enrosca un portalámparas normal E27 o E14. "
      "La pantalla (tu lámpara Vitrelle con base E27/E14) la sujeta la anilla del portalámparas.",
      "The base (with a slot underneath for the cable), the tube split into screw-together sections, and the "
      "head. The head holds an M10 nut and the M10 threaded tube where a normal E27 or E14 bulb holder screws "
      "on. The shade (your Vitrelle lamp with an E27/E14 base) is held by the bulb holder ring.",
      "Le socle (avec une rainure dessous pour le câble), le tube divisé en tronçons vissables et la tête. La "
      "tête accueille un écrou M10 et le tube fileté M10 sur lequel se visse une douille E27 ou E14 ordinaire. "
      "L’abat-jour (votre lampe Vitrelle avec socle E27/E14) est tenu par la bague de la douille.",
      "Der Fuß (mit einer Nut unten für das Kabel), das Rohr in verschraubbare Stücke geteilt und der Kopf. Der "
      "Kopf nimmt eine M10-Mutter und das M10-Gewinderohr auf, auf das eine normale E27- oder E14-Fassung "
      "geschraubt wird. Der Schirm (deine Vitrelle-Lampe mit E27/E14-Sockel) wird vom Ring der Fassung "
      "gehalten."}},
    {"fx_hint_ceiling",
     {"La placa se atornilla al techo y el florón se enrosca en ella, tapando los cables. Por el agujero "
      "inferior pasa un tubo roscado M10 con su tuerca y un sujetacables: de él cuelga el cable con el "
      "portalámparas y la pantalla.",
      "The plate is screwed to the ceiling and the canopy screws onto it, hiding the wires. An M10 threaded tube "
      "with its nut and a cable grip goes through the bottom hole: the cable with the bulb holder and the shade "
      "hangs from it.",
      "La plaque se visse au plafond et la rosace se visse dessus, en cachant les fils. Un tube fileté M10 avec "
      "son écrou et un serre-câble passe par le trou du bas\u00A0: le câble avec la douille et l’abat-jour y est "
      "suspendu.",
      "Die Platte wird an die Decke geschraubt und der Baldachin darauf, sodass er die Kabel verdeckt. Durch das "
      "untere Loch geht ein M10-Gewinderohr mit Mutter und Zugentlastung: Daran hängt das Kabel mit Fassung und "
      "Schirm."}},
    {"fx_height",
     {"Altura total (sin pantalla)", "Total height (without shade)", "Hauteur totale (sans abat-jour)",
      "Gesamthöhe (ohne Schirm)"}},
    {"fx_pole", {"Grosor del tubo", "Tube thickness", "Épaisseur du tube", "Rohrdicke"}},
    {"fx_base", {"Diámetro de la base", "Base diameter", "Diamètre du socle", "Fußdurchmesser"}},
    {"fx_base_h", {"Altura de la base", "Base height", "Hauteur du socle", "Fußhöhe"}},
    {"fx_flutes", {"Estrías del tubo", "Tube flutes", "Cannelures du tube", "Rillen am Rohr"}},
    {"fx_channel", {"Agujero del cable", "Cable hole", "Passage du câble", "Kabelloch"}},
    {"fx_channel_hint",
     {"12 mm sirven para el cable normal de lámpara. Se ajusta solo si el tubo es muy fino.",
      "12 mm fits normal lamp cable. It adjusts itself if the tube is very thin.",
      "12 mm conviennent à un câble de lampe normal. Le passage s’ajuste tout seul si le tube est très fin.",
      "12 mm: Passend für normales Lampenkabel. Bei sehr dünnem Rohr wird das Loch von selbst kleiner."}},
    {"fx_canopy_d", {"Diámetro del florón", "Canopy diameter", "Diamètre de la rosace", "Baldachin-Durchmesser"}},
    {"fx_canopy_h", {"Altura del florón", "Canopy height", "Hauteur de la rosace", "Baldachin-Höhe"}},
    {"sec_printer", {"Tu impresora", "Your printer", "Votre imprimante", "Dein Drucker"}},
    {"fx_printer_z",
     {"Altura máxima de impresión", "Maximum print height", "Hauteur d’impression maximale",
      "Maximale Druckhöhe"}},
    {"fx_bed", {"Tamaño de la cama", "Bed size", "Taille du plateau", "Druckbettgröße"}},
    {"fx_clearance", {"Holgura de rosca", "Thread clearance", "Jeu du filetage", "Gewindespiel"}},
    {"fx_clearance_hint",
     {"0,4 mm funciona casi siempre. Si las roscas van duras, sube a 0,5-0,6; si van flojas, baja a 0,3.",
      "0.4 mm almost always works. If threads are stiff, go up to 0.5-0.6; if loose, down to 0.3.",
      "0,4 mm fonctionne presque toujours. Si les filetages sont durs, montez à 0,5-0,6\u00A0; s’ils ont du "
      "jeu, descendez à 0,3.",
      "0,4 mm passt fast immer. Sind die Gewinde schwergängig, geh auf 0,5-0,6; sind sie locker, auf 0,3 "
      "herunter."}},
    {"sec_pieces", {"Piezas", "Parts", "Pièces", "Teile"}},
    {"fx_pieces_floor",
     {"Para imprimir: la base (Ø {d} mm), {n} tramos de tubo iguales de {l} mm y el cabezal.",
      "To print: the base (Ø {d} mm), {n} identical tube sections of {l} mm and the head.",
      "À imprimer\u00A0: le socle (Ø {d} mm), {n} tronçons de tube identiques de {l} mm et la tête.",
      "Zu drucken: der Fuß (Ø {d} mm), {n} gleiche Rohrstücke mit {l} mm und der Kopf."}},
    {"fx_pieces_ceiling",
     {"Para imprimir: la placa de techo (Ø {p} mm) y el florón (Ø {d} × {h} mm).",
      "To print: the ceiling plate (Ø {p} mm) and the canopy (Ø {d} × {h} mm).",
      "À imprimer\u00A0: la plaque de plafond (Ø {p} mm) et la rosace (Ø {d} × {h} mm).",
      "Zu drucken: die Deckenplatte (Ø {p} mm) und der Baldachin (Ø {d} × {h} mm)."}},
    {"fx_base_too_wide",
     {"La base no cabe en tu cama: hazla más pequeña.", "The base does not fit your bed: make it smaller.",
      "Le socle ne tient pas sur votre plateau\u00A0: réduisez-le.",
      "Der Fuß passt nicht auf dein Druckbett: Mach ihn kleiner."}},
    {"fx_canopy_too_wide",
     {"El florón no cabe en tu cama: hazlo más pequeño.", "The canopy does not fit your bed: make it smaller.",
      "La rosace ne tient pas sur votre plateau\u00A0: réduisez-la.",
      "Der Baldachin passt nicht auf dein Druckbett: Mach ihn kleiner."}},
    {"fx_shop_floor",
     {"De la tienda necesitas: portalámparas E27 o E14 con rosca M10, tubo roscado M10 de 3-4 cm con 2 tuercas "
      "y cable de lámpara con interruptor y enchufe. El plástico impreso nunca toca la electricidad.",
      "From a shop you need: E27 or E14 bulb holder with M10 thread, 3-4 cm M10 threaded tube with 2 nuts, and "
      "lamp cable with switch and plug. The printed plastic never touches the electricity.",
      "En magasin, il vous faut\u00A0: une douille E27 ou E14 avec filetage M10, un tube fileté M10 de 3-4 cm "
      "avec 2 écrous et un câble de lampe avec interrupteur et fiche. Le plastique imprimé ne touche jamais "
      "l’électricité.",
      "Aus dem Laden brauchst du: E27- oder E14-Fassung mit M10-Gewinde, 3-4 cm M10-Gewinderohr mit 2 Muttern "
      "und Lampenkabel mit Schalter und Stecker. Der gedruckte Kunststoff berührt nie den Strom."}},
    {"fx_shop_ceiling",
     {"De la tienda necesitas: portalámparas, tubo roscado M10 corto con tuerca y sujetacables, cable de "
      "lámpara, una regleta de conexión o conectores Wago y 2 tacos con tornillos de 4 mm. Corta la corriente "
      "antes de tocar los cables del techo.",
      "From a shop you need: bulb holder, short M10 threaded tube with nut and cable grip, lamp cable, a "
      "terminal block or Wago connectors, and 2 wall plugs with 4 mm screws. Switch off the power before "
      "touching the ceiling wires.",
      "En magasin, il vous faut\u00A0: une douille, un tube fileté M10 court avec écrou et serre-câble, du câble "
      "de lampe, un domino ou des bornes Wago et 2 chevilles avec des vis de 4 mm. Coupez le courant avant de "
      "toucher les fils du plafond.",
      "Aus dem Laden brauchst du: Fassung, kurzes M10-Gewinderohr mit Mutter und Zugentlastung, Lampenkabel, "
      "eine Lüsterklemme oder Wago-Klemmen und 2 Dübel mit Schrauben von 4 mm. Schalte den Strom ab, bevor du "
      "die Kabel an der Decke berührst."}},
    {"sec_monument_mode", {"Cómo hacerlo", "How to make it", "Comment le créer", "Art der Erstellung"}},
    {"mon_symmetric", {"Con una foto", "With one photo", "Avec une photo", "Mit einem Foto"}},
    {"mon_twoPhotos",
     {"Con dos fotos (frente y lado)", "With two photos (front and side)", "Avec deux photos (face et côté)",
      "Mit zwei Fotos (vorn und Seite)"}},
    {"mon_hint_symmetric",
     {"Para torres y edificios que se ven igual por los cuatro lados (Torre Eiffel, faros, obeliscos…). Usa "
      "«Profundidad» para alargarlo, como una catedral vista de frente.",
      "For towers and buildings that look the same from all four sides (Eiffel Tower, lighthouses, obelisks…). "
      "Use \"Depth\" to make it longer, like a cathedral seen from the front.",
      "Pour les tours et bâtiments identiques sur leurs quatre côtés (tour Eiffel, phares, obélisques…). "
      "Utilisez «\u00A0Profondeur\u00A0» pour l’allonger, comme une cathédrale vue de face.",
      "Für Türme und Gebäude, die von allen vier Seiten gleich aussehen (Eiffelturm, Leuchttürme, Obelisken…). "
      "Mit „Tiefe“ machst du es länger, wie eine Kathedrale von vorn gesehen."}},
    {"mon_hint_twoPhotos",
     {"Una foto de frente y otra de lado, lo más rectas posible y con el monumento entero. La app cruza las dos "
      "siluetas para crear la figura 3D.",
      "One photo from the front and one from the side, as straight as possible and with the whole monument. The "
      "app crosses both silhouettes to make the 3D figure.",
      "Une photo de face et une de côté, aussi droites que possible et avec le monument entier. L’application "
      "combine les deux silhouettes en une figure 3D.",
      "Ein Foto von vorn und eines von der Seite, möglichst gerade und mit dem ganzen Monument. Die App "
      "kombiniert beide Silhouetten zu einer 3D-Figur."}},
    {"mon_depth", {"Profundidad", "Depth", "Profondeur", "Tiefe"}},
    {"mon_size_info",
     {"Medirá unos {w} × {d} × {h} mm (ancho × fondo × alto).",
      "It will be about {w} × {d} × {h} mm (width × depth × height).",
      "Taille finale\u00A0: environ {w} × {d} × {h} mm (largeur × profondeur × hauteur).",
      "Das ergibt etwa {w} × {d} × {h} mm (Breite × Tiefe × Höhe)."}},
    {"mon_base", {"Base", "Base", "Socle", "Sockel"}},
    {"mon_base_hint",
     {"Una placa fina debajo: se pega mejor a la cama y une las patas.",
      "A thin plate underneath: it sticks better to the bed and joins the legs.",
      "Une fine plaque dessous\u00A0: elle adhère mieux au plateau et relie les pieds.",
      "Eine dünne Platte darunter: Sie haftet besser am Druckbett und verbindet die Beine."}},
    {"mon_tol_front",
     {"Quitar el fondo (frente)", "Background removal (front)", "Suppression de l’arrière-plan (face)",
      "Hintergrund entfernen (vorn)"}},
    {"mon_tol_side",
     {"Quitar el fondo (lado)", "Background removal (side)", "Suppression de l’arrière-plan (côté)",
      "Hintergrund entfernen (Seite)"}},
    {"mon_bg_hint",
     {"Funciona mejor con cielo o una pared lisa detrás. Si aparece un trozo de suelo o un árbol, recorta la "
      "foto para dejar solo el monumento.",
      "Works best with sky or a plain wall behind. If a piece of ground or a tree appears, crop the photo to "
      "keep only the monument.",
      "Fonctionne mieux avec le ciel ou un mur uni derrière. Si un bout de sol ou un arbre apparaît, recadrez "
      "la photo pour ne garder que le monument.",
      "Klappt am besten mit Himmel oder einer einfarbigen Wand dahinter. Ist ein Stück Boden oder ein Baum zu "
      "sehen, schneide das Foto zu, sodass nur das Monument bleibt."}},
    {"mon_photo_front", {"Foto frontal", "Front photo", "Photo de face", "Foto von vorn"}},
    {"mon_photo_side", {"Foto lateral", "Side photo", "Photo de côté", "Foto von der Seite"}},
    {"mon_side_choose",
     {"Elegir foto lateral", "Choose side photo", "Choisir la photo de côté", "Seitenfoto wählen"}},
    {"mon_side_change",
     {"Cambiar foto lateral", "Change side photo", "Changer la photo de côté", "Seitenfoto ändern"}},
};

// Built once; every lookup after that is one hash probe.
const std::unordered_map<std::string_view, const TranslationRow*>& tableIndex()
{
    // The lambda runs only on the first call, and C++ builds a function-local static once even
    // when two threads make that first call together. Later calls return the same map, which no
    // caller can see half filled.
    static const auto index = [] {
        // Keys are string_views into the table's string literals and values point at rows of the
        // static table, so both stay valid for the whole program.
        std::unordered_map<std::string_view, const TranslationRow*> map;
        // Reserving room for every row up front means the inserts below never rehash.
        map.reserve(std::size(kTable));
        // Rows go in in table order, which decides which row is kept when a key repeats.
        for (const TranslationRow& row : kTable) {
            // emplace leaves the map unchanged when the key is already there, so with a repeated
            // key the earlier row wins and the later one can never be reached. The flag exists
            // only for the assert, which vanishes when NDEBUG is defined; [[maybe_unused]] keeps
            // that build free of an unused-variable warning.
            [[maybe_unused]] const bool fresh = map.emplace(row.key, &row).second;
            // Debug builds stop at the first repeated key on the program's first translation,
            // rather than quietly showing the earlier row's texts for both.
            assert(fresh && "duplicate translation key");
        }
        // The finished map becomes the static index; nothing inserts into it afterwards.
        return map;
    }();
    // The reference stays valid for the rest of the program, since it names a function-local
    // static.
    return index;
}

// Replaces every occurrence of {name} in text with value, in one left-to-right pass. Text inserted
// for a match is skipped, so a value that contains {name} itself is not expanded again, and the
// pass always ends. A placeholder with any other name, or a lone brace, is left as it is. Example:
// text "Lamp {n}" with name "n" and value "12" finds the brace at 5 and the closing brace at 7. It
// yields "Lamp 12" and goes on from 7, where nothing is left.
void replaceAll(std::string& text, std::string_view name, std::string_view value)
{
    // "{" + name + "}" without building a pattern string: find "{name" and check
    // the closing brace.
    std::size_t at = 0;
    // Each round jumps to the next opening brace from at. A failed brace moves on by one character
    // only, so in "{{n}" the first brace fails, the second matches, and the result is "{" followed
    // by the value.
    while ((at = text.find('{', at)) != std::string::npos) {
        // This is where the closing brace must stand if the name follows the opening brace
        // directly. An empty name puts it at at + 1, so "{}" would match.
        const std::size_t close = at + 1 + name.size();
        // The bound check comes first, so text[close] is never read past the end when a brace
        // stands near the end of the text. compare then checks that the characters between the
        // braces are exactly the name.
        if (close < text.size() && text[close] == '}' && text.compare(at + 1, name.size(), name) == 0) {
            // The replaced length is the name plus its two braces.
            text.replace(at, name.size() + 2, value);
            // Stepping over the inserted value keeps its own braces out of the search, and leaves
            // at on the character that followed the placeholder.
            at += value.size();
        } else {
            // No match at this brace: the next search starts just after it.
            ++at;
        }
    }
}

} // namespace

// Returns the position of code in appLanguages, or -1 when code is not listed. Only the whole
// string is compared, so a regional code such as "de_DE" or "en-GB" is found only when
// appLanguages lists that exact text.
int languageIndex(std::string_view code)
{
    // A linear search over the list. Its result also serves Tr as the table column, so positions
    // here and columns there are the same numbers.
    const auto it = std::find(appLanguages.begin(), appLanguages.end(), code);
    // The iterator distance is the index. -1 is the only negative result, and both callers below
    // test for a negative value.
    return it == appLanguages.end() ? -1 : static_cast<int>(it - appLanguages.begin());
}

// Picks the interface language from the system's code: the code itself when appLanguages lists it
// exactly, otherwise "en". A code with a region or script attached therefore falls back to "en"
// unless that exact code is listed.
std::string interfaceLanguageFor(std::string_view systemCode)
{
    // Returns an owned string in both cases, so the result does not depend on the caller's buffer
    // behind systemCode.
    return languageIndex(systemCode) >= 0 ? std::string(systemCode) : std::string("en");
}

// Gives every row in table order, for callers that walk all keys or all texts at once. The span
// points at the static table, so it never dangles. It neither goes through nor builds the hash
// index, and repeated keys show up here as separate rows.
std::span<const TranslationRow> translationTable()
{
    // The array converts to a span of its full length.
    return kTable;
}

// Fixes the column once, so each later lookup only indexes into a row. language_ keeps the code
// exactly as given, even when it is not listed.
Tr::Tr(std::string_view language)
    : language_(language)
{
    // For a listed code, the column is its position in appLanguages; every row must therefore hold
    // its texts in that same order.
    const int index = languageIndex(language);
    // A code missing from appLanguages reads column 0, the first text of every row, rather than
    // failing. Such a Tr shows the same texts as a Tr built for the first entry of appLanguages.
    column_ = index < 0 ? 0 : static_cast<std::size_t>(index);
}

// Returns the text for key with no placeholders filled, so any {name} in it stays as written.
// Forwards to the span overload with an empty span.
std::string Tr::operator()(std::string_view key) const
{
    return (*this)(key, std::span<const TrArg>{});
}

// Lets callers pass a brace list of TrArg values directly. The span covers the list's backing
// array, which lives until the end of the full expression holding the call, so it outlives the
// forwarded call.
std::string Tr::operator()(std::string_view key, std::initializer_list<TrArg> args) const
{
    return (*this)(key, std::span<const TrArg>(args.begin(), args.size()));
}

// Looks up key and fills each argument's placeholders in turn. A key missing from the table gives
// the key itself as the text, with placeholders filled the same way, so a missing row shows on
// screen as its key rather than as nothing. Arguments are applied one after another over the whole
// text, so a value that contains a later argument's placeholder gets that later value too. A
// placeholder that no argument names is left in place.
std::string Tr::operator()(std::string_view key, std::span<const TrArg> args) const
{
    // The program's first lookup builds the index; each later one reuses it.
    const auto& index = tableIndex();
    // One hash probe on the key as given. Matching is exact, so a key differing only in case
    // misses.
    const auto it = index.find(key);
    // The table text is copied into an owned string because the placeholders are replaced in place
    // below; the table itself is never modified.
    std::string text(it == index.end() ? key : it->second->texts[column_]);
    // An argument whose placeholder appears twice fills both places, as with {kind} in
    // cli_set_unknown_key, since replaceAll carries on past each match. Arguments whose name
    // appears nowhere in the text change nothing.
    for (const TrArg& arg : args)
        replaceAll(text, arg.name, arg.value);
    return text;
}

// Writes value with exactly decimals digits after the decimal mark, rounded half away from zero
// from its exact decimal value. It then adds a space and unit when unit is not empty. The mark is
// "." for "en" and "," for every other language code, listed or not. A value that rounds to zero
// never shows a minus sign, and NaN or infinity shows as a dash. Examples: 0.125 with 2 decimals
// in "en" gives "0.13"; -0.004 with 2 decimals in "de" with unit "mm" gives "0,00 mm".
std::string formatNumber(double value, int decimals, std::string_view language, std::string_view unit)
{
    // Keeping decimals between 0 and 9 keeps decimals + 30 within what buf below is sized for, and
    // keeps the digit index used for rounding inside the written digits.
    assert(decimals >= 0 && decimals <= 9);
    // out is filled in order: sign, digits, then unit.
    std::string out;
    // NaN and both infinities have no digits to round. They show a dash, which is still followed
    // by the unit when there is one, for example "– mm".
    if (!std::isfinite(value)) {
        out = "–";
    } else {
        // The exact decimal expansion, 30 digits past the ones we keep: a double
        // near a half at the kept precision differs from it by far more than
        // 10^-(decimals+30), so the digit after the kept ones decides the
        // rounding exactly, and exact halves go away from zero.
        char buf[400];
        // The magnitude is formatted and the sign is added afterwards. This lets the rounding work
        // on digits alone, and lets a value that rounds to zero drop its sign.
        const double magnitude = std::fabs(value);
        // Fixed notation never switches to an exponent. The largest finite double has 309 integer
        // digits, so the point and at most 39 fractional digits bring it to 349 characters, within
        // the 400 of buf.
        const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, decimals + 30);
        // At that size the conversion cannot run out of room, so only a debug check guards it.
        assert(res.ec == std::errc());
        // digits holds the magnitude's full fixed expansion. For 0.125 with decimals 2 it is
        // "0.125" followed by 29 more zeros.
        std::string digits(buf, res.ptr);
        // Fixed notation with a precision of at least 30 always writes a point, so point is a real
        // position, and the digit read next lies inside the string.
        const std::size_t point = digits.find('.');
        // Only the first dropped digit decides, and any of 5 to 9 rounds the magnitude up. For
        // 0.125 with decimals 2, the digit at point + 3 is '5', so it rounds up. Since the
        // magnitude is rounded, a negative value rounds away from zero.
        const bool roundUp = digits[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
        // With decimals 0 the point goes too, so 2.5 becomes "2" before the carry and "3" after
        // it. Otherwise the point and the kept digits stay.
        digits.resize(decimals == 0 ? point : point + 1 + static_cast<std::size_t>(decimals));
        // The carry runs from the last kept digit leftwards, turning each 9 into 0 until a digit
        // below 9 takes the 1.
        if (roundUp) {
            // i starts one past the last digit and is decremented before use, so the unsigned
            // index never wraps below zero.
            std::size_t i = digits.size();
            // The loop ends early through the break once a digit absorbs the carry. It also ends
            // after position 0, whatever was there.
            while (i > 0) {
                --i;
                // The decimal mark carries no digit, so the carry passes over it to the ones
                // place.
                if (digits[i] == '.')
                    continue;
                // A 9 cannot take the carry: it turns to 0 and the carry moves one place left.
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    // Digits are ASCII, so incrementing a char from '0' to '8' gives the next
                    // digit.
                    ++digits[i];
                    // The carry is absorbed, and the digits to the left stay as they are.
                    break;
                }
                // The carry reaches the front only when every kept digit was 9, so the result
                // gains a leading 1. For example, 9.996 with 2 decimals turns "9.99" into "0.00"
                // and then into "10.00".
                if (i == 0)
                    digits.insert(digits.begin(), '1');
            }
        }
        // After rounding, a result made only of zeros and the point is zero at the kept precision,
        // whatever the original value was.
        const bool zero = digits.find_first_not_of("0.") == std::string::npos;
        // signbit is also true for -0.0 and for values like -0.001 that round to zero. Both print
        // without a minus, while -0.125 with 2 decimals prints "-0.13".
        if (std::signbit(value) && !zero)
            out.push_back('-');
        // The rounded magnitude follows the sign.
        out += digits;
        // Every code but "en" gets a comma, including codes missing from appLanguages. The digits
        // carry no grouping separators, so the point is the only character replaced: 0.8 with 1
        // decimal gives "0,8" in "es".
        if (language != "en")
            std::replace(out.begin(), out.end(), '.', ',');
    }
    // The unit follows after one ordinary space, unlike the no-break spaces some table texts put
    // before units such as "%".
    if (!unit.empty()) {
        out.push_back(' ');
        out += unit;
    }
    return out;
}

} // namespace vt
