// Croatian help texts. Sample values in the sheets stay English, so the texts quote them as they are.
import type { HelpLocale } from './locale';

export const HR: HelpLocale = {
  categories: { basics: 'Osnove', formulas: 'Formule', data: 'Alati za podatke', analysis: 'Analiza' },
  guideLabels: {
    entry: 'Unos podataka',
    formulas: 'Zbroj i brojanje',
    formatting: 'Oblikovanje',
    chart: 'Stupčasti grafikon',
    pivot: 'Zaokretna tablica',
    conditional: 'Uvjetno oblikovanje',
    sorting: 'Sortiranje',
    filtering: 'Filtriranje',
    validation: 'Provjera valjanosti',
    goalSeek: 'Traženje cilja',
    solver: 'Rješavač',
    dataTable: 'Podatkovna tablica',
    scenario: 'Upravitelj scenarija',
    references: 'Reference ćelija',
    conditionalFormulas: 'IF i SUMIF',
    lookup: 'XLOOKUP',
    formulaErrors: 'Pogreške u formulama',
    authorship: 'Spremanje i provjera',
  },
  topics: {
    entry: [
      'Unos podataka i odabir ćelija',
      [
        'Kliknite ćeliju i upišite vrijednost. Enter pomiče dolje, Tab udesno, a Escape poništava upisano. Brojevi su poravnani udesno, tekst ulijevo.',
        'Povucite preko ćelija ili držite Shift dok pritišćete strelice da biste odabrali raspon. Okvir naziva prikazuje adresu aktivne ćelije.',
      ],
      [
        ['Vaša prva tablica', 'Upisat ćete dva naslova i jedan redak podataka, a zatim odabrati gotovu tablicu.'],
        ['Upišite naslove', 'U A1 upišite Item, a u B1 Units.', 'A1 mora glasiti Item, a B1 Units.'],
        ['Dodajte redak', 'U A2 upišite Pens, a u B2 broj 8.', 'B2 mora sadržavati broj 8.'],
        ['Odaberite tablicu', 'Odaberite A1:B2 povlačenjem od A1 do B2.', 'Odabir mora biti točno A1:B2, a sve četiri vrijednosti moraju ostati.'],
      ],
    ],
    formulas: [
      'Zbroj i brojanje',
      [
        'Formula počinje znakom "=". SUM zbraja brojeve raspona, a COUNT broji koliko ćelija raspona sadrži brojeve.',
        'Formule se same ponovno izračunavaju: promijenite broj i svaki rezultat koji o njemu ovisi slijedi promjenu.',
      ],
      [
        ['Zbrojevi popisa', 'List sadrži tri artikla s količinama. Zbrojit ćete ih, prebrojiti i vidjeti kako rezultati prate promjenu.'],
        ['Zbrojite količine', 'U B5 upišite =SUM(B2:B4) i pritisnite Enter.', 'B5 mora prikazati 25.'],
        ['Prebrojite artikle', 'U B6 upišite =COUNT(B2:B4).', 'B6 mora prikazati 3.'],
        ['Promijenite vrijednost', 'Promijenite B2 u 17, a obje formule zadržite.', 'B5 sada mora prikazati 30, a B6 i dalje 3.'],
      ],
    ],
    formatting: [
      'Oblikovanje ćelija',
      [
        'Oblikovanje mijenja izgled ćelija, nikad njihov sadržaj. Koristite Podebljano, gumbe za poravnanje i oblike brojeva na kartici Početna.',
        'Udio poput 0.48 čitljiviji je kao postotak: oblik Postotak prikazuje 48 %, a ćelija i dalje sadrži 0.48.',
      ],
      [
        ['Uredite tablicu', 'Podebljat ćete naslove, prikazati udjele kao postotke i centrirati naslove.'],
        ['Podebljani naslovi', 'Odaberite A1:B1 i pritisnite Podebljano (Ctrl+B).', 'A1 i B1 moraju biti podebljani.'],
        ['Postoci', 'Odaberite B2:B4 i odaberite oblik Postotak.', 'B2:B4 moraju prikazati 48 %, 32 % i 20 %.'],
        ['Centrirajte naslove', 'Ponovno odaberite A1:B1 i pritisnite Centriraj.', 'A1 i B1 moraju biti podebljani i centrirani, a postoci zadržani.'],
      ],
    ],
    chart: [
      'Stupčasti grafikon',
      [
        'Grafikon crta raspon ćelija. Odaberite podatke s naslovima i oznakama, a zatim vrstu grafikona na kartici Umetanje.',
        'Stupčasti grafikon uspoređuje količine. Prvi redak imenuje nizove, a prvi stupac daje kategorije.',
      ],
      [
        ['Nacrtajte količine', 'Nacrtat ćete količine svakog artikla kao stupčasti grafikon i dati mu naslov.'],
        ['Odaberite podatke', 'Odaberite A1:B4 zajedno s naslovima.', 'Odabir mora biti točno A1:B4.'],
        ['Umetnite grafikon', 'Na kartici Umetanje otvorite Grafikon i odaberite stupčasti.', 'Stupčasti grafikon raspona A1:B4 s naslovima u prvom retku i oznakama u prvom stupcu.'],
        ['Dodajte naslov', 'Otvorite postavke grafikona i kao naslov upišite Units by item.', 'Naslov grafikona mora glasiti Units by item.'],
      ],
    ],
    pivot: [
      'Zaokretna tablica · Prodaja po proizvodu i regiji',
      [
        'Zaokretna tablica sažima popis: grupira zapise po poljima koja odaberete za retke i stupce i zbraja polje vrijednosti.',
        'Izvor mora biti popis s jednim retkom naslova. Sažetak se zapisuje na novi list, pa podaci ostaju nepromijenjeni.',
      ],
      [
        ['Količine po proizvodu i regiji', 'Izradit ćete tablicu količina s proizvodima u recima i regijama u stupcima. Svaki se korak provjerava dok radite.'],
        ['Odaberite izvor', 'Odaberite A1:D5, cijeli popis s naslovima.', 'Odabir mora biti A1:D5.'],
        ['Otvorite graditelj', 'Na kartici Umetanje odaberite Zaokretna tablica.', 'Graditelj mora prikazivati A1:D5 kao izvor.'],
        ['Reci', 'Dodajte Product u Retke.', 'Reci sadrže samo Product.'],
        ['Stupci', 'Dodajte Region u Stupce, a Product zadržite u Recima.', 'Stupci sadrže samo Region.'],
        ['Vrijednosti', 'Dodajte Units u Vrijednosti sa zbrajanjem (Sum).', 'Vrijednosti sadrže samo Units sa zbrojem.'],
        ['Smjestite tablicu', 'Odaberite Novi radni list i primijenite.', 'Rezultat glasi Notebooks 12, 5, 17; Pens 8, 10, 18; Grand Total 20, 15, 35.'],
      ],
    ],
    conditional: [
      'Uvjetno oblikovanje',
      [
        'Uvjetno oblikovanje mijenja izgled ćelija koje ispunjavaju pravilo, na primjer svakog broja većeg od 10.',
        'Pravilo ostaje na rasponu: kad se vrijednosti promijene, oblikovanje ih prati.',
      ],
      [
        ['Istaknite velike narudžbe', 'Podebljat ćete svaku narudžbu veću od 10 komada.'],
        ['Dodajte pravilo', 'Odaberite C2:C5, odaberite Uvjetno oblikovanje, Veće od, upišite 10 i odaberite podebljano.', 'Pravilo na C2:C5 vrste Veće od s vrijednošću 10 i podebljanim tekstom.'],
      ],
    ],
    sorting: [
      'Sortiranje',
      [
        'Sortiranje slaže retke popisa po jednom ili više stupaca. Cijeli se reci pomiču zajedno, pa svaki zapis ostaje cjelovit.',
        'Uključite redak naslova u raspon i u dijalogu označite da podaci imaju naslove.',
      ],
      [
        ['Najveći prvi', 'Sortirat ćete popis prodaje po stupcu Units od najvećeg prema najmanjem.'],
        ['Sortirajte po Units', 'Odaberite ćeliju u stupcu Units i odaberite Poredaj Ž → A ili Prilagođeno sortiranje… po stupcu Units od najvećeg prema najmanjem.', 'Ispod naslova reci moraju glasiti Markers, Notebooks, Pens, Folders.'],
      ],
    ],
    filtering: [
      'Filtriranje',
      [
        'Filtar skriva retke koji ne odgovaraju odabiru, a ništa ne briše. Gumbi filtra pojavljuju se u retku naslova.',
        'Poništavanje filtra ponovno prikazuje sve retke.',
      ],
      [
        ['Samo sjever', 'Prikazat ćete samo zapise regije North, a zatim ponovno sve.'],
        ['Filtrirajte po regiji', 'Odaberite A1:C5, uključite filtar i u stupcu Region zadržite samo North.', 'Reci 3 i 5 (zapisi South) skriveni su jednim kriterijem na stupcu Region.'],
        ['Poništite filtar', 'Poništite filtar na stupcu Region.', 'Nijedan redak nije skriven i nema kriterija.'],
      ],
    ],
    validation: [
      'Provjera valjanosti podataka',
      [
        'Provjera valjanosti ograničava što se smije upisati u ćelije, na primjer cijele brojeve od 1 do 5.',
        'Uz stil Zaustavi pogrešan se unos odbija, pa podaci ostaju ispravni.',
      ],
      [
        ['Ocjene od 1 do 5', 'U B2:B5 dopustit ćete samo ocjene od 1 do 5, a zatim upisati jednu.'],
        ['Dodajte pravilo', 'Odaberite B2:B5, otvorite Provjeru valjanosti, dopustite cijeli broj između 1 i 5 sa stilom Zaustavi.', 'Pravilo cijelog broja između 1 i 5 na B2:B5 sa stilom Zaustavi.'],
        ['Upišite ocjenu', 'U B2 upišite 5.', 'B2 mora sadržavati broj 5.'],
      ],
    ],
    goalSeek: [
      'Traženje cilja',
      [
        'Traženje cilja radi unatrag: navedete ćeliju s formulom, željeni rezultat i ćeliju unosa koju smije mijenjati.',
        'Mijenja samo ćeliju unosa; formula ostaje kakva je bila.',
      ],
      [
        ['Postignite prihod', 'Prihod u B3 je količina puta cijena. Pronaći ćete količinu potrebnu za prihod 120, a zatim 200.'],
        ['Cilj 120', 'Otvorite Traženje cilja: postavi ćeliju B3, na vrijednost 120, mijenjanjem B1.', 'B1 mora postati 24, a B2 ostati 5.'],
        ['Podignite cijenu', 'Promijenite B2 u 8.', 'B3 sada mora prikazati 192.'],
        ['Cilj 200', 'Ponovno pokrenite Traženje cilja: B3 na 200 mijenjanjem B1.', 'B1 mora postati 25.'],
      ],
    ],
    solver: [
      'Rješavač',
      [
        'Rješavač traži najbolje vrijednosti više ćelija unosa: maksimizira ili minimizira formulu uz poštivanje ograničenja.',
        'Za linearni model poput ovoga odaberite Simplex LP i zadržite nenegativne varijable.',
      ],
      [
        ['Najbolji omjer proizvoda', 'Dobit u D2 je 4 po proizvodu A i 3 po proizvodu B; D3 broji sate. Pronaći ćete omjer s najvećom dobiti unutar kapaciteta u E3.'],
        [
          'Riješite model',
          'Otvorite Rješavač: maksimizirajte D2 mijenjanjem B2:C2, dodajte D3 <= E3 i B2 <= 6, zadržite nenegativne varijable, odaberite Simplex LP i riješite.',
          'B2 mora postati 6, a C2 4, uz dobit 36.',
        ],
        ['Manji kapacitet', 'Promijenite E3 u 8.', 'E3 mora sadržavati 8; D3 i dalje prikazuje 10 dok ponovno ne riješite.'],
        ['Riješite ponovno', 'Ponovno pokrenite Rješavač s istim modelom.', 'B2 mora biti 6, a C2 2, uz dobit 30.'],
      ],
    ],
    dataTable: [
      'Podatkovna tablica',
      [
        'Podatkovna tablica isprobava više vrijednosti unosa odjednom i za svaku navodi rezultat formule.',
        'Tablica s jednom varijablom koristi redak ili stupac unosa; tablica s dvije varijable koristi oba.',
      ],
      [
        ['Prihod za više unosa', 'B5 i E5 ponavljaju formulu prihoda. Popunit ćete tablice prihodom za različite količine i cijene.'],
        ['Jedna varijabla', 'Odaberite A5:B8, otvorite Podatkovnu tablicu i kao ćeliju unosa stupca upišite B1.', 'B6:B8 moraju prikazati 50, 100 i 150.'],
        ['Dvije varijable', 'Odaberite E5:H7, kao ćeliju unosa retka upišite B1, a kao ćeliju unosa stupca B2.', 'F6:H6 moraju prikazati 40, 80, 120, a F7:H7 60, 120, 180.'],
        ['Promijenite cijenu', 'Promijenite E7 u 7.', 'F7:H7 zadržavaju 60, 120, 180 dok se tablica ponovno ne pokrene.'],
        ['Pokrenite ponovno', 'Odaberite E5:H7 i ponovno pokrenite istu podatkovnu tablicu.', 'F7:H7 moraju prikazati 70, 140 i 210.'],
      ],
    ],
    scenario: [
      'Upravitelj scenarija',
      [
        'Scenarij je imenovani skup vrijednosti unosa. Spremite ih nekoliko, usporedite rezultate jedan uz drugi i primijenite jedan na list.',
        'Spremanje scenarija ne mijenja list; primjena upisuje njegove unose.',
      ],
      [
        ['Planirajte dva slučaja', 'Spremit ćete scenarije Base i Growth za količinu i cijenu, usporediti ih i primijeniti Growth.'],
        ['Spremite Base', 'Otvorite Upravitelj scenarija i dodajte Base s B1 = 10 i B2 = 5.', 'Base sadrži B1 = 10 i B2 = 5; prihod 50, dobit 30.'],
        ['Spremite Growth', 'Dodajte Growth s B1 = 16 i B2 = 6.', 'Oba su scenarija spremljena, a list je nepromijenjen.'],
        ['Usporedite', 'Usporedite scenarije s ćelijama rezultata B4 i B5.', 'Usporedba navodi B4 i B5.'],
        ['Primijenite Growth', 'Primijenite scenarij Growth.', 'B1 = 16 i B2 = 6; prihod 96, dobit 64.'],
      ],
    ],
    references: [
      'Relativne i apsolutne reference',
      [
        'Relativna referenca poput F1 pomiče se kad kopirate ili popunjavate formulu; apsolutna referenca poput $F$1 ostaje na istoj ćeliji.',
        'Pritisnite F4 dok uređujete referencu da biste dodali ili uklonili oznake "$".',
      ],
      [
        ['Bruto cijene', 'Stupac C dodaje poreznu stopu iz F1 svakoj neto cijeni. Vidjet ćete zašto referenca na porez mora biti apsolutna.'],
        ['Prva formula', 'U C2 upišite =B2*(1+F1).', 'C2 mora prikazati 12.5.'],
        ['Popunite prema dolje', 'Popunite C2 prema dolje do C4.', 'Kopije se pozivaju na prazne F2 i F3: 20 i 40 umjesto 25 i 50.'],
        ['Popravite referencu', 'Promijenite C2 u =B2*(1+$F$1) i ponovno popunite prema dolje.', 'C2:C4 moraju prikazati 12.5, 25 i 50.'],
      ],
    ],
    conditionalFormulas: [
      'Uvjetni izračuni s IF i SUMIF',
      [
        'IF vraća jednu vrijednost kad uvjet vrijedi, a drugu kad ne vrijedi: =IF(B2>=E1,"Free","Paid").',
        'SUMIF zbraja brojeve jednog raspona čiji parovi u drugom rasponu odgovaraju kriteriju.',
      ],
      [
        ['Dostava i zbrojevi', 'Narudžbe od 50 naviše dostavljaju se besplatno. Označit ćete dostavu i zbrojiti narudžbe regije North.'],
        ['Besplatno ili plaćeno', 'U D2 upišite =IF(B2>=E1,"Free","Paid").', 'D2 mora prikazati Paid.'],
        ['Zbrojite regiju', 'U E6 upišite =SUMIF(C2:C5,E2,B2:B5).', 'E6 mora prikazati 85.'],
        ['Promijenite iznos', 'Promijenite B2 u 55.', 'D2 mora prikazati Free, a E6 105.'],
      ],
    ],
    lookup: [
      'Traženje podataka s XLOOKUP',
      [
        'XLOOKUP pronalazi vrijednost u jednom rasponu i vraća pripadajuću vrijednost drugog: =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4).',
        'Kad ništa ne odgovara, prikazuje #N/A, osim ako četvrtim argumentom ne navedete tekst koji se prikazuje umjesto toga.',
      ],
      [
        ['Pronađite cijenu', 'List Prices navodi šifre artikala i cijene. Potražit ćete cijenu šifre iz A2.'],
        ['Potražite', 'U B2 upišite =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4).', 'B2 mora prikazati 9.'],
        ['Nepostojeća šifra', 'Promijenite A2 u P-999.', 'B2 mora prikazati #N/A.'],
        ['Recite to jasno', 'Dodajte četvrti argument: =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4,"Artikl nije pronađen").', 'B2 mora prikazati Artikl nije pronađen.'],
      ],
    ],
    formulaErrors: [
      'Pronalaženje i ispravljanje pogrešaka u formulama',
      [
        'Pogrešan raspon, broj spremljen kao tekst ili dijeljenje nulom daju pogrešan rezultat ili pogrešku poput #DIV/0!.',
        'Provjerite raspon koji formula navodi, oblik njezinih unosa i zaštitite dijeljenja funkcijom IF.',
      ],
      [
        ['Popravite list', 'Zbroj u C2 propušta redak, B3 sadrži 8 kao tekst, a C7 dijeli nulom. Popravit ćete sve troje.'],
        ['Popravite raspon', 'Promijenite C2 u =SUM(B2:B4).', 'C2 mora prikazati 17.'],
        ['Popravite broj', 'B3 postavite na oblik Općenito i ponovno upišite 8.', 'B3 mora sadržavati broj 8, a C2 prikazati 25.'],
        ['Zaštitite dijeljenje', 'U C7 upišite =IF(B8=0,0,B7/B8).', 'C7 mora prikazati 0, a C2 i dalje 25.'],
      ],
    ],
    authorship: [
      'Spremanje i provjera autorstva',
      [
        'Datoteka .tcalc bilježi tko ju je izradio: svako spremanje dodaje potpisani događaj u dokaz o autorstvu.',
        'Kad ponovno otvorite datoteku, program provjerava dokaz i pokazuje je li potvrđen.',
      ],
      [
        ['Dokažite svoj rad', 'Spremit ćete ovu radnu knjigu kao potpisanu datoteku, ponovno je otvoriti i pogledati njezin dokaz.'],
        ['Spremite potpisano', 'Spremite radnu knjigu kao datoteku .tcalc i upišite svoje ime kad se zatraži.', 'Mora biti spremljena potpisana datoteka .tcalc.'],
        ['Ponovno je otvorite', 'Ponovno otvorite istu datoteku.', 'Ponovno je otvorena ista potpisana datoteka, bez promjena nakon toga.'],
        ['Pogledajte dokaz', 'Otvorite dokaz o autorstvu.', 'Dokaz se nakon ponovnog otvaranja prikazuje kao potvrđen.'],
      ],
    ],
    view: [
      'Mogućnosti prikaza i zamrznuta okna',
      [
        'Kartica Prikaz prikazuje ili skriva linije rešetke, zaglavlja i traku formule te mijenja zumiranje.',
        'Zamrzavanje okna drži naslove na vidiku dok se pomičete: odaberite B2 i Zamrzni okna da zadržite redak 1 i stupac A.',
      ],
    ],
    analysis: [
      'Sortiranje, filtriranje i zaokretne tablice',
      [
        'Sortirajte da biste složili popis, filtrirajte da vidite samo neke zapise, a zaokretnu tablicu koristite za sažimanje mnogo zapisa u zbrojeve.',
        'Sortiranje i filtriranje rade na samom popisu; zaokretna tablica zapisuje zaseban sažetak.',
      ],
    ],
    files: [
      'Spremanje i izvoz',
      [
        'Spremanje čuva vaš rad kao potpisanu datoteku .tcalc; prvo spremanje traži vaše ime, koje datoteka zatim bilježi.',
        'Izvezite ODS, CSV ili PDF da biste radnu knjigu podijelili s drugim programima. Izvozi ne nose dokaz o autorstvu.',
      ],
    ],
    printing: [
      'Postavljanje stranice i ispis',
      [
        'Kartica Izgled postavlja veličinu papira, usmjerenje, margine i područje ispisa.',
        'Prilagodite list jednoj stranici u širinu i provjerite ga u Pretpregledu ispisa prije ispisa.',
      ],
    ],
    review: [
      'Komentari i zaštita',
      [
        'Komentari ostavljaju bilješke na ćelijama bez promjene njihovih vrijednosti.',
        'Zaštitite list da spriječite uređivanje ili zaštitite strukturu radne knjige da se listovi ne mogu dodavati, brisati ni preimenovati.',
      ],
    ],
  },
  writtenGroupLabels: {
    start: 'Prvi koraci',
    calculations: 'Formule i izračuni',
    dataTools: 'Rad s podacima',
    analyse: 'Analiza podataka',
    finish: 'Datoteke, ispis i pregled',
  },
  writtenNotes: {
    entry: 'Vrijednost upisana sa zarezom ili u obliku datuma može se pročitati kao broj ili datum; nakon upisa provjerite ćeliju.',
    formulas: 'COUNT broji samo brojeve; tekst i prazne ćelije se izostavljaju.',
    formatting: 'Oblik broja mijenja samo prikaz; spremljena vrijednost ostaje ista.',
    chart: 'Uključite naslove u raspon kako bi grafikon mogao imenovati nizove i kategorije.',
    pivot: 'Nakon promjene izvornih podataka osvježite zaokretnu tablicu.',
    conditional: 'Na jedan raspon može se primijeniti više pravila; provjerite njihov redoslijed u upravitelju pravila.',
    sorting: 'Odaberite cijeli popis, a ne jedan stupac, inače će se reci izmiješati.',
    filtering: 'Skriveni reci i dalje se broje u SUM; za vidljive retke koristite SUBTOTAL.',
    validation: 'Provjera valjanosti provjerava samo nove unose; postojeće vrijednosti ostaju.',
    goalSeek: 'Postavljena ćelija mora sadržavati formulu koja ovisi o ćeliji unosa.',
    solver: 'Ograničenje prema ćeliji prati tu ćeliju kad se promijeni; ponovno riješite da osvježite odgovor.',
    dataTable: 'Rezultati su vrijednosti: nakon promjene unosa ponovno pokrenite tablicu.',
    scenario: 'Primjena scenarija prepisuje njegove ćelije unosa; ako vam trebaju, prvo spremite trenutačne vrijednosti.',
    references: 'Mješovite reference poput $F1 fiksiraju samo stupac ili samo redak.',
    conditionalFormulas: 'Tekst u formulama piše se u dvostrukim navodnicima, brojevi ne.',
    lookup: 'Raspon traženja i raspon povrata moraju biti iste veličine.',
    formulaErrors: 'Broj uz lijevi rub ćelije često je spremljen kao tekst.',
    authorship: 'Uređivanje datoteke nakon ponovnog otvaranja pokazuje nespremljene promjene u dokazu do sljedećeg spremanja.',
    view: 'Postavke prikaza čuvaju se na ovom računalu, a ne u radnoj knjizi.',
    analysis: 'Zadržite jedan redak naslova i nijedan prazan redak unutar popisa.',
    files: 'Samo datoteke .tcalc nose dokaz o autorstvu.',
    printing: 'Pretpregled ispisa prikazuje prijelome stranica točno onako kako će se ispisati.',
    review: 'Zaboravljena lozinka lista ne može se vratiti.',
  },
  writtenExamples: {
    view: [
      ['Sakrijte crte rešetke', 'Na kartici Prikaz isključite Linije rešetke.', 'Ćelije zadržavaju obrube; nestaju samo linije rešetke.'],
      ['Zamrznite naslove', 'Odaberite B2 i Zamrzni okna.', 'Redak 1 i stupac A ostaju vidljivi dok se pomičete.'],
    ],
    analysis: [
      ['Složite popis', 'Sortiranjem rangirajte zapise po stupcu.', 'Cijeli se reci pomiču zajedno.'],
      ['Pogledajte dio', 'Filtrom prikažite samo odgovarajuće zapise.', 'Ništa se ne briše.'],
      ['Sažmite', 'Zaokretnom tablicom dobijte zbrojeve po skupinama.', 'Sažetak ide na novi list.'],
    ],
    files: [
      ['Prvo spremanje', 'Pritisnite Spremi i upišite ime i prezime.', 'Datoteka bilježi vaše ime u dokazu.'],
      ['Provjerite dokaz', 'Otvorite dokaz o autorstvu s kartice Pregled.', 'Potvrđena datoteka redom prikazuje svako spremanje.'],
      ['Izvoz', 'Na kartici Datoteka odaberite Izvoz ODS ili Izvoz CSV.', 'CSV zadržava samo vrijednosti jednog lista.'],
    ],
    printing: [
      ['Položeno na jednoj stranici', 'Na kartici Izgled odaberite Položeno i Prilagodi jednoj stranici u širinu.', 'Široke tablice ispisuju se na jednom listu papira.'],
      ['Područje ispisa', 'Odaberite raspon i Postavi područje ispisa.', 'Ispisuje se samo taj raspon.'],
      ['Pretpregled', 'Otvorite Pretpregled ispisa.', 'Provjerite stranice prije ispisa.'],
    ],
    review: [
      ['Dodajte komentar', 'Odaberite ćeliju i Novi komentar.', 'Crveni kut označava ćeliju.'],
      ['Zaštitite list', 'Odaberite Zaštiti list i upišite lozinku.', 'Zaključane ćelije više se ne mogu uređivati.'],
    ],
  },
  recaps: {
    entry: 'Upisali ste malu tablicu i odabrali je kao raspon.',
    formulas: 'SUM i COUNT sami su pratili promjenu ćelije B2.',
    formatting: 'Podebljanje, centriranje i postoci promijenili su izgled, ali ne i vrijednosti.',
    chart: 'Vaš stupčasti grafikon crta A1:B4 i ima naslov.',
    pivot: 'Vaša zaokretna tablica zbraja količine po proizvodu i regiji, s ukupnim zbrojem 35.',
    conditional: 'Narudžbe veće od 10 komada sada su podebljane, a pravilo će pratiti nove vrijednosti.',
    sorting: 'Popis je sortiran po količini, najveća prva, a cijeli su reci ostali zajedno.',
    filtering: 'Filtrirali ste po regiji, a zatim ponovno prikazali sve retke.',
    validation: 'U B2:B5 mogu se upisati samo cijeli brojevi od 1 do 5.',
    goalSeek: 'Traženje cilja pronašlo je količinu za svaki cilj, a formula je ostala na mjestu.',
    solver: 'Rješavač je pronašao najbolji omjer za oba kapaciteta.',
    dataTable: 'Podatkovne tablice navele su prihode za mnogo unosa i osvježile se pri ponovnom pokretanju.',
    scenario: 'Spremili ste, usporedili i primijenili scenarije bez ponovnog upisivanja unosa.',
    references: 'Apsolutna referenca $F$1 zadržala je svaku kopiju na poreznoj stopi.',
    conditionalFormulas: 'IF i SUMIF sami su pratili promjenu ćelije B2.',
    lookup: 'XLOOKUP je pronašao cijenu i jasno objasnio nepostojeću šifru.',
    formulaErrors: 'Popravili ste raspon, broj spremljen kao tekst i dijeljenje nulom.',
    authorship: 'Vaša potpisana datoteka spremljena je, ponovno otvorena i potvrđena.',
  },
  ui: {
    exampleData: 'Primjer podataka',
    exampleDataIntro: 'Da biste primjer isprobali sami, upišite ove vrijednosti u navedene ćelije.',
    exampleAsText: 'prije upisa postavite oblik na Tekst',
    exampleSheet: 'Prvi radni list',
    exampleExtraSheets: 'Dodajte radni list za svaku dodatnu tablicu i nazovite ga kako je prikazano iznad te tablice.',
    exampleCell: 'Ćelija',
    exampleValue: 'Što upisati',
    topicIntro: 'Odaberite temu da otvorite njezine upute. Pretraživanje pronalazi i pojmove unutar primjera.',
    allTopics: 'Sve teme',
    workedExample: 'Primjer korak po korak',
    tip: 'Na što pripaziti',
    written: 'Pomoć',
    search: 'Pretraži pomoć',
    empty: 'Nijedna tema ne odgovara pretraživanju.',
    practiceBook: 'Vježba',
    back: 'Prethodni korak',
    next: 'Sljedeći korak',
    locate: 'Odaberi ćelije',
    check: 'Provjeri korak',
    hint: 'Prikaži savjet',
    correct: 'Točno',
    completed: 'Vježba je završena.',
    close: 'Zatvori pomoć',
    chooseTopic: 'Teme pomoći',
    practiceError: 'Vježbu nije moguće pokrenuti.',
    returnSheet: 'Vratite se na list za vježbu.',
    move: 'Premjesti vodič. Koristite strelice ili pritisnite Home za povratak u kut.',
  },
  stepFeedback: {
    saveSigned: 'Spremite ovu radnu knjigu kao potpisanu datoteku .tcalc.',
    reopenSigned: 'Ponovno otvorite istu potpisanu datoteku .tcalc koju ste upravo spremili.',
    reviewSigned: 'Nakon ponovnog otvaranja datoteke pogledajte njezin potvrđeni dokaz o autorstvu.',
    needSelection: 'Za nastavak odaberite cijeli raspon A1:D5.',
    range: 'Provjerite je li izvor A1:D5 na listu za vježbu.',
    builder: 'Otvorite graditelj zaokretne tablice iz odabranog raspona.',
    needRows: 'Reci smiju sadržavati samo Product.',
    needColumns: 'Stupci smiju sadržavati samo Region.',
    needValues: 'Vrijednosti smiju sadržavati samo Units sa zbrojem (Sum).',
    needOutput: 'Primijenite tablicu na novi radni list. Ako ste je izradili na listu s podacima, poništite i odaberite Novi radni list.',
    needTotals: 'Provjerite ukupne zbrojeve, uklonite filtre i potvrdite izvorne vrijednosti. Očekivani ukupni zbroj je 35.',
  },
};
