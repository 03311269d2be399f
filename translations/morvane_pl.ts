<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help.</source>
        <translation>Wyświetla tę pomoc.</translation>
    </message>
    <message>
        <source>Displays the version.</source>
        <translation>Wyświetla wersję.</translation>
    </message>
    <message>
        <source>Starts without sound (m switches it on).</source>
        <translation>Uruchamia bez dźwięku (m go włącza).</translation>
    </message>
    <message>
        <source>Plays a replay again without a display and says whether it plays exactly as recorded: prints seconds=N objects=M ticks=T (exit code 0), or the first second that differs (1).</source>
        <translation>Odtwarza powtórkę bez ekranu i mówi, czy przebiega dokładnie tak, jak ją nagrano: wypisuje seconds=N objects=M ticks=T (kod wyjścia 0) albo pierwszą sekundę, która się różni (1).</translation>
    </message>
    <message>
        <source>Morvane, a little mouse-skill game: keep the pointer inside the silver playground and
away from the bouncing squares. See morvane(6).</source>
        <translation>Morvane, mała gra zręcznościowa dla myszy: trzymaj wskaźnik wewnątrz srebrnego pola
i z dala od odbijających się kwadratów. Zobacz morvane(6).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Nieoczekiwany argument „%1”.</translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2 Spróbuj „%1 --help”.
</translation>
    </message>
    <message>
        <source>A replay to watch (a .morvane-replay file), instead of the menu.</source>
        <translation>Powtórka do obejrzenia (plik .morvane-replay) zamiast menu.</translation>
    </message>
    <message>
        <source>Takes part in the world table at this address for this run, without changing the settings.</source>
        <translation>Bierze udział w światowym rankingu pod tym adresem w tym uruchomieniu, bez zmiany ustawień.</translation>
    </message>
    <message>
        <source>The name on the world table for this run.</source>
        <translation>Nazwa w światowym rankingu w tym uruchomieniu.</translation>
    </message>
</context>
<context>
    <name>TBestTimesForm</name>
    <message>
        <source>Best times</source>
        <translation>Najlepsze czasy</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Miejsce</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekundy</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Obiekty</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>No best times yet.</source>
        <translation>Nie ma jeszcze najlepszych czasów.</translation>
    </message>
    <message>
        <source>Not saved: these times are kept only until you quit.</source>
        <translation>Nie zapisano: te czasy zostaną zachowane tylko do wyjścia z gry.</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Powtórka</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Obejrzyj</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Click on Playground to start !</source>
        <translation>Kliknij w pole gry, aby zacząć!</translation>
    </message>
    <message>
        <source>Time: %1sec Objects: %2</source>
        <translation>Czas: %1 s  Obiekty: %2</translation>
    </message>
    <message numerus="yes">
        <source>You managed it for %nsec ...</source>
        <translation>
            <numerusform>Udało się wytrwać %n sekundę ...</numerusform>
            <numerusform>Udało się wytrwać %n sekundy ...</numerusform>
            <numerusform>Udało się wytrwać %n sekund ...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Morvane, a little mouse-ability-game</source>
        <translation>Morvane, mała gra zręcznościowa dla myszy</translation>
    </message>
    <message>
        <source>Start A New Game</source>
        <translation>Nowa gra</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Dźwięk</translation>
    </message>
    <message>
        <source>Sound is off. Click, or press M, to switch it on.</source>
        <translation>Dźwięk jest wyłączony. Kliknij lub naciśnij M, aby go włączyć.</translation>
    </message>
    <message>
        <source>Sound is on. Click, or press M, to switch it off.</source>
        <translation>Dźwięk jest włączony. Kliknij lub naciśnij M, aby go wyłączyć.</translation>
    </message>
    <message>
        <source>New best time: %1sec !</source>
        <translation>Nowy rekord: %1 s!</translation>
    </message>
    <message>
        <source>Best time: %1sec</source>
        <translation>Najlepszy czas: %1 s</translation>
    </message>
    <message>
        <source>Watch the last game</source>
        <translation>Obejrzyj ostatnią grę</translation>
    </message>
    <message>
        <source>World table</source>
        <translation>Światowy ranking</translation>
    </message>
</context>
<context>
    <name>TKugel</name>
    <message>
        <source>GodMode enabled ...</source>
        <translation>Tryb boga włączony ...</translation>
    </message>
</context>
<context>
    <name>TReplayViewer</name>
    <message>
        <source>Replay</source>
        <translation>Powtórka</translation>
    </message>
    <message>
        <source>Not as recorded from second %1.</source>
        <translation>Od sekundy %1 inaczej niż w nagraniu.</translation>
    </message>
    <message>
        <source>The game was closed at %1sec.</source>
        <translation>Gra została zamknięta po %1 s.</translation>
    </message>
    <message>
        <source>Space: pause or play on, Left and Right: five seconds back or forward, + and -: faster or slower, Home: from the start, Escape: close</source>
        <translation>Spacja: pauza lub dalej, Lewo i Prawo: pięć sekund wstecz lub naprzód, + i -: szybciej lub wolniej, Home: od początku, Escape: zamknij</translation>
    </message>
    <message>
        <source>Replay - %1</source>
        <translation>Powtórka - %1</translation>
    </message>
    <message>
        <source>Paused: Space plays on</source>
        <translation>Pauza: Spacja wznawia</translation>
    </message>
    <message>
        <source>Space, Left, Right, +, -, Home, Escape</source>
        <translation>Spacja, Lewo, Prawo, +, -, Home, Escape</translation>
    </message>
    <message>
        <source>The replay %1 cannot be watched: %2.</source>
        <translation>Nie można obejrzeć powtórki %1: %2.</translation>
    </message>
</context>
<context>
    <name>TWorldTable</name>
    <message>
        <source>Not taking part.</source>
        <translation>Bez udziału.</translation>
    </message>
    <message>
        <source>The address is not usable: %1</source>
        <translation>Tego adresu nie można użyć: %1</translation>
    </message>
    <message>
        <source>No key can be made: %1</source>
        <translation>Nie można utworzyć klucza: %1</translation>
    </message>
    <message>
        <source>A name is needed to take part.</source>
        <translation>Do udziału potrzebna jest nazwa.</translation>
    </message>
    <message>
        <source>The name is refused: %1</source>
        <translation>Nazwa została odrzucona: %1</translation>
    </message>
    <message>
        <source>another player has this name</source>
        <translation>inny gracz ma tę nazwę</translation>
    </message>
    <message>
        <source>The world table does not answer; results wait and go later.</source>
        <translation>Światowy ranking nie odpowiada; wyniki czekają i zostaną wysłane później.</translation>
    </message>
    <message>
        <source>Connecting to the world table...</source>
        <translation>Łączenie ze światowym rankingiem...</translation>
    </message>
    <message>
        <source>Taking part as %1.</source>
        <translation>Udział jako %1.</translation>
    </message>
    <message>
        <source>Taking part as %1: a registered name does not change.</source>
        <translation>Udział jako %1: zarejestrowana nazwa się nie zmienia.</translation>
    </message>
</context>
<context>
    <name>TWorldTableForm</name>
    <message>
        <source>World table</source>
        <translation>Światowy ranking</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Adres serwera</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Twoja nazwa</translation>
    </message>
    <message>
        <source>Take part in the world table</source>
        <translation>Weź udział w światowym rankingu</translation>
    </message>
    <message>
        <source>Taking part sends the server your name, your results and their replays; nothing else.</source>
        <translation>Udział wysyła na serwer twoją nazwę, twoje wyniki i ich nagrania; nic więcej.</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>Wszech czasów</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Ten tydzień</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Dzisiaj</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Miejsce</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nazwa</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekundy</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Obiekty</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Powtórka</translation>
    </message>
    <message>
        <source>Your runs</source>
        <translation>Twoje gry</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stan</translation>
    </message>
    <message numerus="yes">
        <source>%n run(s) waiting to be sent.</source>
        <translation>
            <numerusform>%n gra czeka na wysłanie.</numerusform>
            <numerusform>%n gry czekają na wysłanie.</numerusform>
            <numerusform>%n gier czeka na wysłanie.</numerusform>
        </translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Obejrzyj</translation>
    </message>
    <message>
        <source>The replay of %1 cannot be downloaded: %2.</source>
        <translation>Nie można pobrać nagrania gracza %1: %2.</translation>
    </message>
    <message>
        <source>waiting to be sent</source>
        <translation>czeka na wysłanie</translation>
    </message>
    <message>
        <source>sent, being checked</source>
        <translation>wysłana, w trakcie sprawdzania</translation>
    </message>
    <message>
        <source>on the board</source>
        <translation>w rankingu</translation>
    </message>
    <message>
        <source>off the board: played without a ticket</source>
        <translation>poza rankingiem: rozegrana bez biletu</translation>
    </message>
    <message>
        <source>off the board: its time does not fit</source>
        <translation>poza rankingiem: jej czas się nie zgadza</translation>
    </message>
    <message>
        <source>off the board: its start never reached the server</source>
        <translation>poza rankingiem: jej start nigdy nie dotarł do serwera</translation>
    </message>
    <message>
        <source>off the board: it could not be checked</source>
        <translation>poza rankingiem: nie udało się jej sprawdzić</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>odrzucona: %1</translation>
    </message>
</context>
<context>
    <name>WorldTablePage</name>
    <message>
        <source>This week</source>
        <translation>Ten tydzień</translation>
    </message>
    <message>
        <source>Since Monday 00:00 UTC</source>
        <translation>Od poniedziałku, 00:00 UTC</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Dzisiaj</translation>
    </message>
    <message>
        <source>Since 00:00 UTC today</source>
        <translation>Od dzisiaj, 00:00 UTC</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>Wszech czasów</translation>
    </message>
    <message>
        <source>Each player&apos;s best run, of all time</source>
        <translation>Najlepsza gra każdego gracza, wszech czasów</translation>
    </message>
    <message>
        <source>No runs on this board yet.</source>
        <translation>W tym rankingu nie ma jeszcze żadnej gry.</translation>
    </message>
    <message>
        <source>This page of the board is empty.</source>
        <translation>Ta strona rankingu jest pusta.</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Miejsce</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Gracz</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekundy</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Obiekty</translation>
    </message>
    <message>
        <source>Date (UTC)</source>
        <translation>Data (UTC)</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Powtórka</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Pobierz</translation>
    </message>
    <message>
        <source>← Previous</source>
        <translation>← Poprzednia</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Strona %1</translation>
    </message>
    <message>
        <source>Next →</source>
        <translation>Następna →</translation>
    </message>
    <message>
        <source>Morvane: the world table</source>
        <translation>Morvane: ranking światowy</translation>
    </message>
    <message>
        <source>Every run on the boards was played again by the server, by the game&apos;s own rules, before it counted. Times are UTC.</source>
        <translation>Każda gra w rankingach została rozegrana ponownie przez serwer, według zasad samej gry, zanim została zaliczona. Czas podano w UTC.</translation>
    </message>
    <message>
        <source>Verified, on the boards</source>
        <translation>Sprawdzona, w rankingach</translation>
    </message>
    <message>
        <source>Verified, played offline</source>
        <translation>Sprawdzona, rozegrana offline</translation>
    </message>
    <message>
        <source>Verified, but its time does not match the server&apos;s clock</source>
        <translation>Sprawdzona, ale jej czas nie zgadza się z zegarem serwera</translation>
    </message>
    <message>
        <source>Verified, but its start never reached the server</source>
        <translation>Sprawdzona, ale jej początek nigdy nie dotarł do serwera</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Odrzucona</translation>
    </message>
    <message>
        <source>Could not be verified</source>
        <translation>Nie udało się jej sprawdzić</translation>
    </message>
    <message>
        <source>Waiting for its replay</source>
        <translation>Czeka na swoją powtórkę</translation>
    </message>
    <message>
        <source>Waiting to be verified</source>
        <translation>Czeka na sprawdzenie</translation>
    </message>
    <message>
        <source>Seconds of %1&apos;s runs over time</source>
        <translation>Sekundy gier gracza %1 w czasie</translation>
    </message>
    <message>
        <source>No runs yet.</source>
        <translation>Jeszcze żadnej gry.</translation>
    </message>
    <message>
        <source>Verified?</source>
        <translation>Sprawdzona?</translation>
    </message>
    <message>
        <source>%1 · Morvane</source>
        <translation>%1 · Morvane</translation>
    </message>
    <message>
        <source>There is no player here (any more).</source>
        <translation>Nie ma tu (już) żadnego gracza.</translation>
    </message>
    <message>
        <source>Download the replay</source>
        <translation>Pobierz powtórkę</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Gry: %1</translation>
    </message>
    <message>
        <source>Best on the boards: %1 s</source>
        <translation>Najlepszy wynik w rankingach: %1 s</translation>
    </message>
</context>
</TS>
