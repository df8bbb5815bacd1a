// Slovenian help texts. Sample values in the sheets stay English, so the texts quote them as they are.
import type { HelpLocale } from './locale';

export const SL: HelpLocale = {
  categories: { basics: 'Osnove', formulas: 'Formule', data: 'Orodja za podatke', analysis: 'Analiza' },
  guideLabels: {
    entry: 'Vnos podatkov',
    formulas: 'Vsota in štetje',
    formatting: 'Oblikovanje',
    chart: 'Stolpčni grafikon',
    pivot: 'Vrtilna tabela',
    conditional: 'Pogojno oblikovanje',
    sorting: 'Razvrščanje',
    filtering: 'Filtriranje',
    validation: 'Preverjanje veljavnosti',
    goalSeek: 'Iskanje cilja',
    solver: 'Reševalec',
    dataTable: 'Podatkovna tabela',
    scenario: 'Upravitelj scenarijev',
    references: 'Sklici na celice',
    conditionalFormulas: 'IF in SUMIF',
    lookup: 'XLOOKUP',
    formulaErrors: 'Napake v formulah',
    authorship: 'Shranjevanje in preverjanje',
  },
  topics: {
    entry: [
      'Vnos podatkov in izbiranje celic',
      [
        'Kliknite celico in vnesite vrednost. Enter se premakne navzdol, Tab v desno, Escape pa prekliče vneseno. Števila so poravnana desno, besedilo levo.',
        'Povlecite čez celice ali držite Shift in pritiskajte puščice, da izberete obseg. Polje z imenom prikazuje naslov aktivne celice.',
      ],
      [
        ['Vaša prva tabela', 'Vnesli boste dva naslova in eno vrstico podatkov ter nato izbrali dokončano tabelo.'],
        ['Vnesite naslova', 'V A1 vnesite Item, v B1 pa Units.', 'A1 se mora glasiti Item, B1 pa Units.'],
        ['Dodajte vrstico', 'V A2 vnesite Pens, v B2 pa število 8.', 'B2 mora vsebovati število 8.'],
        ['Izberite tabelo', 'Izberite A1:B2 tako, da povlečete od A1 do B2.', 'Izbor mora biti natanko A1:B2, vse štiri vrednosti pa morajo ostati.'],
      ],
    ],
    formulas: [
      'Vsota in štetje',
      [
        'Formula se začne z znakom "=". SUM sešteje števila obsega, COUNT pa prešteje, koliko celic obsega vsebuje števila.',
        'Formule se preračunajo same: spremenite število in vsak rezultat, ki je odvisen od njega, mu sledi.',
      ],
      [
        ['Seštevki seznama', 'List navaja tri izdelke s količinami. Sešteli jih boste, prešteli in videli, kako rezultati sledijo spremembi.'],
        ['Seštejte količine', 'V B5 vnesite =SUM(B2:B4) in pritisnite Enter.', 'B5 mora prikazati 25.'],
        ['Preštejte izdelke', 'V B6 vnesite =COUNT(B2:B4).', 'B6 mora prikazati 3.'],
        ['Spremenite vrednost', 'B2 spremenite v 17, obe formuli pa ohranite.', 'B5 mora zdaj prikazati 30, B6 pa še vedno 3.'],
      ],
    ],
    formatting: [
      'Oblikovanje celic',
      [
        'Oblikovanje spremeni videz celic, nikoli njihove vsebine. Uporabite Krepko, gumbe za poravnavo in oblike števil na zavihku Osnovno.',
        'Delež, kot je 0.48, je bolj berljiv kot odstotek: oblika Odstotek prikaže 48 %, celica pa še vedno vsebuje 0.48.',
      ],
      [
        ['Uredite tabelo', 'Naslove boste odebelili, deleže prikazali kot odstotke in naslove postavili na sredino.'],
        ['Krepki naslovi', 'Izberite A1:B1 in pritisnite Krepko (Ctrl+B).', 'A1 in B1 morata biti krepka.'],
        ['Odstotki', 'Izberite B2:B4 in izberite obliko Odstotek.', 'B2:B4 morajo prikazati 48 %, 32 % in 20 %.'],
        ['Naslovi na sredino', 'Znova izberite A1:B1 in pritisnite Na sredino.', 'A1 in B1 morata biti krepka in na sredini, odstotki pa ohranjeni.'],
      ],
    ],
    chart: [
      'Stolpčni grafikon',
      [
        'Grafikon nariše obseg celic. Izberite podatke z naslovi in oznakami, nato pa na zavihku Vstavljanje izberite vrsto grafikona.',
        'Stolpčni grafikon primerja količine. Prva vrstica poimenuje nize, prvi stolpec pa da kategorije.',
      ],
      [
        ['Narišite količine', 'Količine vsakega izdelka boste narisali kot stolpčni grafikon in mu dali naslov.'],
        ['Izberite podatke', 'Izberite A1:B4 skupaj z naslovi.', 'Izbor mora biti natanko A1:B4.'],
        ['Vstavite grafikon', 'Na zavihku Vstavljanje odprite Grafikon in izberite stolpčni.', 'Stolpčni grafikon obsega A1:B4 z naslovi v prvi vrstici in oznakami v prvem stolpcu.'],
        ['Dodajte naslov', 'Odprite nastavitve grafikona in za naslov vnesite Units by item.', 'Naslov grafikona se mora glasiti Units by item.'],
      ],
    ],
    pivot: [
      'Vrtilna tabela · Prodaja po izdelku in regiji',
      [
        'Vrtilna tabela povzame seznam: zapise združi po poljih, ki jih izberete za vrstice in stolpce, in sešteje polje vrednosti.',
        'Vir mora biti seznam z eno vrstico naslovov. Povzetek se zapiše na nov list, zato podatki ostanejo nespremenjeni.',
      ],
      [
        ['Količine po izdelku in regiji', 'Izdelali boste tabelo količin z izdelki v vrsticah in regijami v stolpcih. Vsak korak se preverja sproti.'],
        ['Izberite vir', 'Izberite A1:D5, celoten seznam z naslovi.', 'Izbor mora biti A1:D5.'],
        ['Odprite graditelja', 'Na zavihku Vstavljanje izberite Vrtilna tabela.', 'Graditelj mora kot vir prikazovati A1:D5.'],
        ['Vrstice', 'Dodajte Product med Vrstice.', 'Vrstice vsebujejo samo Product.'],
        ['Stolpci', 'Dodajte Region med Stolpce, Product pa ohranite v Vrsticah.', 'Stolpci vsebujejo samo Region.'],
        ['Vrednosti', 'Dodajte Units med Vrednosti s seštevanjem (Sum).', 'Vrednosti vsebujejo samo Units z vsoto.'],
        ['Postavite tabelo', 'Izberite Nov delovni list in uporabite.', 'Rezultat se glasi Notebooks 12, 5, 17; Pens 8, 10, 18; Grand Total 20, 15, 35.'],
      ],
    ],
    conditional: [
      'Pogojno oblikovanje',
      [
        'Pogojno oblikovanje spremeni videz celic, ki izpolnjujejo pravilo, na primer vsakega števila, večjega od 10.',
        'Pravilo ostane na obsegu: ko se vrednosti spremenijo, jim oblikovanje sledi.',
      ],
      [
        ['Poudarite velika naročila', 'Vsako naročilo z več kot 10 kosi boste odebelili.'],
        ['Dodajte pravilo', 'Izberite C2:C5, izberite Pogojno oblikovanje, Večje od, vnesite 10 in izberite krepko.', 'Pravilo na C2:C5 vrste Večje od z vrednostjo 10 in krepkim besedilom.'],
      ],
    ],
    sorting: [
      'Razvrščanje',
      [
        'Razvrščanje uredi vrstice seznama po enem ali več stolpcih. Cele vrstice se premikajo skupaj, zato vsak zapis ostane cel.',
        'V obseg vključite vrstico naslovov in v pogovornem oknu označite, da imajo podatki naslove.',
      ],
      [
        ['Največji najprej', 'Seznam prodaje boste razvrstili po stolpcu Units od največjega do najmanjšega.'],
        ['Razvrstite po Units', 'Izberite celico v stolpcu Units in izberite Razvrsti Ž → A ali Razvrščanje po meri… po stolpcu Units od največjega do najmanjšega.', 'Pod naslovi se morajo vrstice glasiti Markers, Notebooks, Pens, Folders.'],
      ],
    ],
    filtering: [
      'Filtriranje',
      [
        'Filter skrije vrstice, ki se ne ujemajo z izbiro, in ničesar ne izbriše. Gumbi filtra se pojavijo v vrstici naslovov.',
        'Ko filter počistite, so znova vidne vse vrstice.',
      ],
      [
        ['Samo sever', 'Prikazali boste samo zapise regije North, nato pa znova vse.'],
        ['Filtrirajte po regiji', 'Izberite A1:C5, vklopite filter in v stolpcu Region ohranite samo North.', 'Vrstici 3 in 5 (zapisa South) sta skriti z enim pogojem na stolpcu Region.'],
        ['Počistite filter', 'Počistite filter na stolpcu Region.', 'Nobena vrstica ni skrita in ni nobenega pogoja.'],
      ],
    ],
    validation: [
      'Preverjanje veljavnosti podatkov',
      [
        'Preverjanje veljavnosti omeji, kaj lahko vnesete v celice, na primer cela števila od 1 do 5.',
        'S slogom Ustavi se napačen vnos zavrne, zato podatki ostanejo pravilni.',
      ],
      [
        ['Ocene od 1 do 5', 'V B2:B5 boste dovolili samo ocene od 1 do 5 in nato vnesli eno.'],
        ['Dodajte pravilo', 'Izberite B2:B5, odprite Preverjanje veljavnosti, dovolite celo število med 1 in 5 s slogom Ustavi.', 'Pravilo celega števila med 1 in 5 na B2:B5 s slogom Ustavi.'],
        ['Vnesite oceno', 'V B2 vnesite 5.', 'B2 mora vsebovati število 5.'],
      ],
    ],
    goalSeek: [
      'Iskanje cilja',
      [
        'Iskanje cilja deluje nazaj: navedete celico s formulo, želeni rezultat in vhodno celico, ki jo sme spreminjati.',
        'Spremeni samo vhodno celico; formula ostane, kakršna je bila.',
      ],
      [
        ['Dosezite prihodek', 'Prihodek v B3 je količina krat cena. Poiskali boste količino za prihodek 120 in nato 200.'],
        ['Cilj 120', 'Odprite Iskanje cilja: nastavi celico B3, na vrednost 120, s spreminjanjem B1.', 'B1 mora postati 24, B2 pa ostati 5.'],
        ['Dvignite ceno', 'B2 spremenite v 8.', 'B3 mora zdaj prikazati 192.'],
        ['Cilj 200', 'Znova zaženite Iskanje cilja: B3 na 200 s spreminjanjem B1.', 'B1 mora postati 25.'],
      ],
    ],
    solver: [
      'Reševalec',
      [
        'Reševalec poišče najboljše vrednosti več vhodnih celic: maksimira ali minimira formulo in upošteva omejitve.',
        'Za linearni model, kot je ta, izberite Simplex LP in ohranite nenegativne spremenljivke.',
      ],
      [
        ['Najboljša mešanica izdelkov', 'Dobiček v D2 je 4 za izdelek A in 3 za izdelek B; D3 šteje ure. Poiskali boste mešanico z največjim dobičkom v okviru zmogljivosti v E3.'],
        [
          'Rešite model',
          'Odprite Reševalec: maksimirajte D2 s spreminjanjem B2:C2, dodajte D3 <= E3 in B2 <= 6, ohranite nenegativne spremenljivke, izberite Simplex LP in rešite.',
          'B2 mora postati 6, C2 pa 4, z dobičkom 36.',
        ],
        ['Manjša zmogljivost', 'E3 spremenite v 8.', 'E3 mora vsebovati 8; D3 še vedno prikazuje 10, dokler znova ne rešite.'],
        ['Rešite znova', 'Znova zaženite Reševalec z istim modelom.', 'B2 mora biti 6, C2 pa 2, z dobičkom 30.'],
      ],
    ],
    dataTable: [
      'Podatkovna tabela',
      [
        'Podatkovna tabela preizkusi več vhodnih vrednosti hkrati in za vsako navede rezultat formule.',
        'Tabela z eno spremenljivko uporablja vrstico ali stolpec vhodov; tabela z dvema spremenljivkama uporablja oboje.',
      ],
      [
        ['Prihodek za več vhodov', 'B5 in E5 ponavljata formulo prihodka. Tabeli boste napolnili s prihodki za različne količine in cene.'],
        ['Ena spremenljivka', 'Izberite A5:B8, odprite Podatkovno tabelo in za vhodno celico stolpca vnesite B1.', 'B6:B8 morajo prikazati 50, 100 in 150.'],
        ['Dve spremenljivki', 'Izberite E5:H7, za vhodno celico vrstice vnesite B1, za vhodno celico stolpca pa B2.', 'F6:H6 morajo prikazati 40, 80, 120, F7:H7 pa 60, 120, 180.'],
        ['Spremenite ceno', 'E7 spremenite v 7.', 'F7:H7 ohranijo 60, 120, 180, dokler tabele znova ne zaženete.'],
        ['Zaženite znova', 'Izberite E5:H7 in znova zaženite isto podatkovno tabelo.', 'F7:H7 morajo prikazati 70, 140 in 210.'],
      ],
    ],
    scenario: [
      'Upravitelj scenarijev',
      [
        'Scenarij je poimenovan nabor vhodnih vrednosti. Shranite jih več, primerjajte rezultate drugega ob drugem in enega uporabite na listu.',
        'Shranjevanje scenarija lista ne spremeni; uporaba zapiše njegove vhode.',
      ],
      [
        ['Načrtujte dva primera', 'Shranili boste scenarija Base in Growth za količino in ceno, ju primerjali in uporabili Growth.'],
        ['Shranite Base', 'Odprite Upravitelja scenarijev in dodajte Base z B1 = 10 in B2 = 5.', 'Base vsebuje B1 = 10 in B2 = 5; prihodek 50, dobiček 30.'],
        ['Shranite Growth', 'Dodajte Growth z B1 = 16 in B2 = 6.', 'Oba scenarija sta shranjena, list pa je nespremenjen.'],
        ['Primerjajte', 'Primerjajte scenarija s celicama rezultatov B4 in B5.', 'Primerjava navaja B4 in B5.'],
        ['Uporabite Growth', 'Uporabite scenarij Growth.', 'B1 = 16 in B2 = 6; prihodek 96, dobiček 64.'],
      ],
    ],
    references: [
      'Relativni in absolutni sklici',
      [
        'Relativni sklic, kot je F1, se premakne, ko formulo kopirate ali zapolnite; absolutni sklic, kot je $F$1, ostane na isti celici.',
        'Med urejanjem sklica pritisnite F4, da dodate ali odstranite oznake "$".',
      ],
      [
        ['Bruto cene', 'Stolpec C vsaki neto ceni doda davčno stopnjo iz F1. Videli boste, zakaj mora biti sklic na davek absoluten.'],
        ['Prva formula', 'V C2 vnesite =B2*(1+F1).', 'C2 mora prikazati 12.5.'],
        ['Zapolnite navzdol', 'Zapolnite C2 navzdol do C4.', 'Kopije se sklicujejo na prazni F2 in F3: 20 in 40 namesto 25 in 50.'],
        ['Popravite sklic', 'C2 spremenite v =B2*(1+$F$1) in ga znova zapolnite navzdol.', 'C2:C4 morajo prikazati 12.5, 25 in 50.'],
      ],
    ],
    conditionalFormulas: [
      'Pogojni izračuni z IF in SUMIF',
      [
        'IF vrne eno vrednost, ko pogoj velja, in drugo, ko ne velja: =IF(B2>=E1,"Free","Paid").',
        'SUMIF sešteje števila enega obsega, katerih pari v drugem obsegu ustrezajo pogoju.',
      ],
      [
        ['Dostava in seštevki', 'Naročila od 50 naprej imajo brezplačno dostavo. Označili boste dostavo in sešteli naročila regije North.'],
        ['Brezplačno ali plačljivo', 'V D2 vnesite =IF(B2>=E1,"Free","Paid").', 'D2 mora prikazati Paid.'],
        ['Seštejte regijo', 'V E6 vnesite =SUMIF(C2:C5,E2,B2:B5).', 'E6 mora prikazati 85.'],
        ['Spremenite znesek', 'B2 spremenite v 55.', 'D2 mora prikazati Free, E6 pa 105.'],
      ],
    ],
    lookup: [
      'Iskanje podatkov z XLOOKUP',
      [
        'XLOOKUP poišče vrednost v enem obsegu in vrne pripadajočo vrednost drugega: =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4).',
        'Če se nič ne ujema, prikaže #N/A, razen če s četrtim argumentom navedete besedilo, ki naj se prikaže namesto tega.',
      ],
      [
        ['Poiščite ceno', 'List Prices navaja šifre izdelkov in cene. Poiskali boste ceno šifre iz A2.'],
        ['Poiščite', 'V B2 vnesite =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4).', 'B2 mora prikazati 9.'],
        ['Neobstoječa šifra', 'A2 spremenite v P-999.', 'B2 mora prikazati #N/A.'],
        ['Povejte jasno', 'Dodajte četrti argument: =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4,"Izdelek ni najden").', 'B2 mora prikazati Izdelek ni najden.'],
      ],
    ],
    formulaErrors: [
      'Iskanje in odpravljanje napak v formulah',
      [
        'Napačen obseg, število, shranjeno kot besedilo, ali deljenje z nič dajo napačen rezultat ali napako, kot je #DIV/0!.',
        'Preverite obseg, ki ga navaja formula, obliko njenih vhodov in deljenja zaščitite z IF.',
      ],
      [
        ['Popravite list', 'Vsota v C2 izpusti vrstico, B3 vsebuje 8 kot besedilo, C7 pa deli z nič. Popravili boste vse tri.'],
        ['Popravite obseg', 'C2 spremenite v =SUM(B2:B4).', 'C2 mora prikazati 17.'],
        ['Popravite število', 'B3 nastavite na obliko Splošno in znova vnesite 8.', 'B3 mora vsebovati število 8, C2 pa prikazati 25.'],
        ['Zaščitite deljenje', 'V C7 vnesite =IF(B8=0,0,B7/B8).', 'C7 mora prikazati 0, C2 pa še vedno 25.'],
      ],
    ],
    authorship: [
      'Shranjevanje in preverjanje avtorstva',
      [
        'Datoteka .tcalc beleži, kdo jo je izdelal: vsako shranjevanje doda podpisan dogodek v dokaz o avtorstvu.',
        'Ko datoteko znova odprete, program preveri dokaz in pokaže, ali je potrjen.',
      ],
      [
        ['Dokažite svoje delo', 'Ta delovni zvezek boste shranili kot podpisano datoteko, ga znova odprli in si ogledali njegov dokaz.'],
        ['Shranite podpisano', 'Shranite delovni zvezek kot datoteko .tcalc in vnesite svoje ime, ko vas program vpraša.', 'Shranjena mora biti podpisana datoteka .tcalc.'],
        ['Znova jo odprite', 'Znova odprite isto datoteko.', 'Znova je odprta ista podpisana datoteka, brez sprememb po tem.'],
        ['Oglejte si dokaz', 'Odprite dokaz o avtorstvu.', 'Dokaz je po ponovnem odpiranju prikazan kot potrjen.'],
      ],
    ],
    view: [
      'Možnosti pogleda in zamrznjena podokna',
      [
        'Zavihek Pogled prikaže ali skrije mrežne črte, glave in vrstico formul ter spremeni povečavo.',
        'Zamrznitev podoken ohrani naslove na očeh med pomikanjem: izberite B2 in Zamrzni podokna, da ohranite vrstico 1 in stolpec A.',
      ],
    ],
    analysis: [
      'Razvrščanje, filtriranje in vrtilne tabele',
      [
        'Razvrščajte, da uredite seznam, filtrirajte, da vidite samo nekatere zapise, vrtilno tabelo pa uporabite, da veliko zapisov povzamete v seštevke.',
        'Razvrščanje in filtriranje delujeta na samem seznamu; vrtilna tabela zapiše ločen povzetek.',
      ],
    ],
    files: [
      'Shranjevanje in izvoz',
      [
        'Shranjevanje ohrani vaše delo kot podpisano datoteko .tcalc; prvo shranjevanje vpraša za vaše ime, ki ga datoteka nato beleži.',
        'Izvozite ODS, CSV ali PDF, da delovni zvezek delite z drugimi programi. Izvozi ne nosijo dokaza o avtorstvu.',
      ],
    ],
    printing: [
      'Priprava strani in tiskanje',
      [
        'Zavihek Postavitev nastavi velikost papirja, usmerjenost, robove in območje tiskanja.',
        'List prilagodite eni strani v širino in ga pred tiskanjem preverite v Predogledu tiskanja.',
      ],
    ],
    review: [
      'Komentarji in zaščita',
      [
        'Komentarji pustijo opombe na celicah, ne da bi spremenili njihove vrednosti.',
        'Zaščitite list, da preprečite urejanje, ali zaščitite strukturo delovnega zvezka, da listov ni mogoče dodajati, brisati ali preimenovati.',
      ],
    ],
  },
  writtenGroupLabels: {
    start: 'Prvi koraki',
    calculations: 'Formule in izračuni',
    dataTools: 'Delo s podatki',
    analyse: 'Analiza podatkov',
    finish: 'Datoteke, tiskanje in pregled',
  },
  writtenNotes: {
    entry: 'Vrednost, vnesena z vejico ali v obliki datuma, se lahko prebere kot število ali datum; po vnosu preverite celico.',
    formulas: 'COUNT šteje samo števila; besedilo in prazne celice izpusti.',
    formatting: 'Oblika števila spremeni samo prikaz; shranjena vrednost ostane enaka.',
    chart: 'V obseg vključite naslove, da lahko grafikon poimenuje nize in kategorije.',
    pivot: 'Po spremembi izvornih podatkov osvežite vrtilno tabelo.',
    conditional: 'Na en obseg lahko velja več pravil; njihov vrstni red preverite v upravitelju pravil.',
    sorting: 'Izberite cel seznam, ne enega stolpca, sicer se vrstice pomešajo.',
    filtering: 'Skrite vrstice se v SUM še vedno štejejo; za vidne vrstice uporabite SUBTOTAL.',
    validation: 'Preverjanje veljavnosti preveri samo nove vnose; obstoječe vrednosti ostanejo.',
    goalSeek: 'Nastavljena celica mora vsebovati formulo, ki je odvisna od vhodne celice.',
    solver: 'Omejitev glede na celico sledi tej celici, ko se spremeni; znova rešite, da osvežite odgovor.',
    dataTable: 'Rezultati so vrednosti: po spremembi vhodov tabelo znova zaženite.',
    scenario: 'Uporaba scenarija prepiše njegove vhodne celice; če jih potrebujete, najprej shranite trenutne vrednosti.',
    references: 'Mešani sklici, kot je $F1, zaklenejo samo stolpec ali samo vrstico.',
    conditionalFormulas: 'Besedilo v formulah pišemo v dvojnih narekovajih, števil ne.',
    lookup: 'Obseg iskanja in obseg vračanja morata biti enako velika.',
    formulaErrors: 'Število ob levem robu celice je pogosto shranjeno kot besedilo.',
    authorship: 'Urejanje datoteke po ponovnem odpiranju pokaže neshranjene spremembe v dokazu do naslednjega shranjevanja.',
    view: 'Nastavitve pogleda se hranijo na tem računalniku, ne v delovnem zvezku.',
    analysis: 'Ohranite eno vrstico naslovov in nobene prazne vrstice znotraj seznama.',
    files: 'Dokaz o avtorstvu nosijo samo datoteke .tcalc.',
    printing: 'Predogled tiskanja pokaže prelome strani natanko tako, kot bodo natisnjeni.',
    review: 'Pozabljenega gesla lista ni mogoče obnoviti.',
  },
  writtenExamples: {
    view: [
      ['Skrijte mrežne črte', 'Na zavihku Pogled izklopite Mrežne črte.', 'Celice ohranijo obrobe; izginejo samo mrežne črte.'],
      ['Zamrznite naslove', 'Izberite B2 in Zamrzni podokna.', 'Vrstica 1 in stolpec A ostaneta vidna med pomikanjem.'],
    ],
    analysis: [
      ['Uredite seznam', 'Z razvrščanjem razvrstite zapise po stolpcu.', 'Cele vrstice se premikajo skupaj.'],
      ['Oglejte si del', 'S filtrom prikažite samo ustrezne zapise.', 'Nič se ne izbriše.'],
      ['Povzemite', 'Z vrtilno tabelo dobite seštevke po skupinah.', 'Povzetek gre na nov list.'],
    ],
    files: [
      ['Prvo shranjevanje', 'Pritisnite Shrani in vnesite ime in priimek.', 'Datoteka zabeleži vaše ime v dokazu.'],
      ['Preverite dokaz', 'Odprite dokaz o avtorstvu na zavihku Pregled.', 'Potrjena datoteka po vrsti prikaže vsako shranjevanje.'],
      ['Izvoz', 'Na zavihku Datoteka izberite Izvozi ODS ali Izvozi CSV.', 'CSV ohrani samo vrednosti enega lista.'],
    ],
    printing: [
      ['Ležeče na eni strani', 'Na zavihku Postavitev izberite Ležeče in Prilagodi eni strani v širino.', 'Široke tabele se natisnejo na en list papirja.'],
      ['Območje tiskanja', 'Izberite obseg in Nastavi območje tiskanja.', 'Natisne se samo ta obseg.'],
      ['Predogled', 'Odprite Predogled tiskanja.', 'Preverite strani pred tiskanjem.'],
    ],
    review: [
      ['Dodajte komentar', 'Izberite celico in Nov komentar.', 'Rdeč kot označuje celico.'],
      ['Zaščitite list', 'Izberite Zaščiti list in vnesite geslo.', 'Zaklenjenih celic ni več mogoče urejati.'],
    ],
  },
  recaps: {
    entry: 'Vnesli ste majhno tabelo in jo izbrali kot obseg.',
    formulas: 'SUM in COUNT sta sama sledila spremembi celice B2.',
    formatting: 'Krepko, sredinska poravnava in odstotki so spremenili videz, ne pa vrednosti.',
    chart: 'Vaš stolpčni grafikon riše A1:B4 in ima naslov.',
    pivot: 'Vaša vrtilna tabela sešteva količine po izdelku in regiji, s skupno vsoto 35.',
    conditional: 'Naročila z več kot 10 kosi so zdaj krepka, pravilo pa bo sledilo novim vrednostim.',
    sorting: 'Seznam je razvrščen po količini, največja najprej, cele vrstice pa so ostale skupaj.',
    filtering: 'Filtrirali ste po regiji in nato znova prikazali vse vrstice.',
    validation: 'V B2:B5 lahko vnesete samo cela števila od 1 do 5.',
    goalSeek: 'Iskanje cilja je našlo količino za vsak cilj, formula pa je ostala na mestu.',
    solver: 'Reševalec je našel najboljšo mešanico za obe zmogljivosti.',
    dataTable: 'Podatkovni tabeli sta navedli prihodke za veliko vhodov in se ob ponovnem zagonu osvežili.',
    scenario: 'Scenarije ste shranili, primerjali in uporabili, ne da bi znova vnašali vhode.',
    references: 'Absolutni sklic $F$1 je vsako kopijo ohranil na davčni stopnji.',
    conditionalFormulas: 'IF in SUMIF sta sama sledila spremembi celice B2.',
    lookup: 'XLOOKUP je našel ceno in neobstoječo šifro jasno pojasnil.',
    formulaErrors: 'Popravili ste obseg, število, shranjeno kot besedilo, in deljenje z nič.',
    authorship: 'Vaša podpisana datoteka je bila shranjena, znova odprta in potrjena.',
  },
  ui: {
    exampleData: 'Primer podatkov',
    exampleDataIntro: 'Če želite primer preizkusiti sami, vnesite te vrednosti v navedene celice.',
    exampleAsText: 'pred vnosom nastavite obliko na Besedilo',
    exampleSheet: 'Prvi delovni list',
    exampleExtraSheets: 'Za vsako dodatno tabelo dodajte delovni list in ga poimenujte, kot je prikazano nad tabelo.',
    exampleCell: 'Celica',
    exampleValue: 'Kaj vnesti',
    topicIntro: 'Izberite temo, da odprete njena navodila. Iskanje najde tudi izraze v primerih.',
    allTopics: 'Vse teme',
    workedExample: 'Primer po korakih',
    tip: 'Na kaj paziti',
    written: 'Pomoč',
    search: 'Išči po pomoči',
    empty: 'Nobena tema se ne ujema z iskanjem.',
    practiceBook: 'Vaja',
    back: 'Prejšnji korak',
    next: 'Naslednji korak',
    locate: 'Izberi celice',
    check: 'Preveri korak',
    hint: 'Pokaži namig',
    correct: 'Pravilno',
    completed: 'Vaja je končana.',
    close: 'Zapri pomoč',
    chooseTopic: 'Teme pomoči',
    practiceError: 'Vaje ni mogoče začeti.',
    returnSheet: 'Vrnite se na list za vajo.',
    move: 'Premakni vodnik. Uporabite puščice ali pritisnite Home za vrnitev v kot.',
  },
  stepFeedback: {
    saveSigned: 'Shranite ta delovni zvezek kot podpisano datoteko .tcalc.',
    reopenSigned: 'Znova odprite isto podpisano datoteko .tcalc, ki ste jo pravkar shranili.',
    reviewSigned: 'Po ponovnem odpiranju datoteke si oglejte njen potrjeni dokaz o avtorstvu.',
    needSelection: 'Za nadaljevanje izberite celoten obseg A1:D5.',
    range: 'Preverite, ali je vir A1:D5 na listu za vajo.',
    builder: 'Odprite graditelja vrtilne tabele iz izbranega obsega.',
    needRows: 'Vrstice smejo vsebovati samo Product.',
    needColumns: 'Stolpci smejo vsebovati samo Region.',
    needValues: 'Vrednosti smejo vsebovati samo Units z vsoto (Sum).',
    needOutput: 'Tabelo uporabite na novem delovnem listu. Če ste jo ustvarili na listu s podatki, razveljavite in izberite Nov delovni list.',
    needTotals: 'Preverite skupne vsote, počistite filtre in potrdite izvorne vrednosti. Pričakovana skupna vsota je 35.',
  },
};
