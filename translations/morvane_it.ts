<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help.</source>
        <translation>Mostra questo aiuto.</translation>
    </message>
    <message>
        <source>Displays the version.</source>
        <translation>Mostra la versione.</translation>
    </message>
    <message>
        <source>Starts without sound (m switches it on).</source>
        <translation>Avvia senza audio (m lo attiva).</translation>
    </message>
    <message>
        <source>Plays a replay again without a display and says whether it plays exactly as recorded: prints seconds=N objects=M ticks=T (exit code 0), or the first second that differs (1).</source>
        <translation>Rigioca una registrazione senza schermo e dice se si svolge esattamente come registrata: scrive seconds=N objects=M ticks=T (codice di uscita 0) oppure il primo secondo che differisce (1).</translation>
    </message>
    <message>
        <source>Morvane, a little mouse-skill game: keep the pointer inside the silver playground and
away from the bouncing squares. See morvane(6).</source>
        <translation>Morvane, un piccolo gioco di abilità col mouse: tieni il puntatore dentro il campo argentato
e lontano dai quadrati che rimbalzano. Vedi morvane(6).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argomento inatteso «%1».</translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2 Prova «%1 --help».
</translation>
    </message>
    <message>
        <source>A replay to watch (a .morvane-replay file), instead of the menu.</source>
        <translation>Un replay da guardare (un file .morvane-replay), al posto del menu.</translation>
    </message>
</context>
<context>
    <name>TBestTimesForm</name>
    <message>
        <source>Best times</source>
        <translation>Migliori tempi</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Posizione</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondi</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Oggetti</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>No best times yet.</source>
        <translation>Ancora nessun record.</translation>
    </message>
    <message>
        <source>Not saved: these times are kept only until you quit.</source>
        <translation>Non salvati: questi tempi restano solo finché non esci.</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Guarda</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Click on Playground to start !</source>
        <translation>Clicca sul campo per iniziare!</translation>
    </message>
    <message>
        <source>Time: %1sec Objects: %2</source>
        <translation>Tempo: %1 s  Oggetti: %2</translation>
    </message>
    <message numerus="yes">
        <source>You managed it for %nsec ...</source>
        <translation>
            <numerusform>Hai resistito %n secondo ...</numerusform>
            <numerusform>Hai resistito %n secondi ...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Morvane, a little mouse-ability-game</source>
        <translation>Morvane, un piccolo gioco di abilità col mouse</translation>
    </message>
    <message>
        <source>Start A New Game</source>
        <translation>Nuova partita</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Sound is off. Click, or press M, to switch it on.</source>
        <translation>L’audio è spento. Fai clic o premi M per attivarlo.</translation>
    </message>
    <message>
        <source>Sound is on. Click, or press M, to switch it off.</source>
        <translation>L’audio è acceso. Fai clic o premi M per spegnerlo.</translation>
    </message>
    <message>
        <source>New best time: %1sec !</source>
        <translation>Nuovo record: %1 s!</translation>
    </message>
    <message>
        <source>Best time: %1sec</source>
        <translation>Miglior tempo: %1 s</translation>
    </message>
    <message>
        <source>Watch the last game</source>
        <translation>Guarda l’ultima partita</translation>
    </message>
</context>
<context>
    <name>TKugel</name>
    <message>
        <source>GodMode enabled ...</source>
        <translation>Modalità dio attiva ...</translation>
    </message>
</context>
<context>
    <name>TReplayViewer</name>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Not as recorded from second %1.</source>
        <translation>Diversa dall’originale dal secondo %1.</translation>
    </message>
    <message>
        <source>The game was closed at %1sec.</source>
        <translation>La partita è stata chiusa a %1 s.</translation>
    </message>
    <message>
        <source>Space: pause or play on, Left and Right: five seconds back or forward, + and -: faster or slower, Home: from the start, Escape: close</source>
        <translation>Spazio: pausa o riprendi, Sinistra e Destra: cinque secondi indietro o avanti, + e -: più veloce o più lento, Home: dall’inizio, Esc: chiudi</translation>
    </message>
    <message>
        <source>Replay - %1</source>
        <translation>Replay - %1</translation>
    </message>
    <message>
        <source>Paused: Space plays on</source>
        <translation>In pausa: Spazio per riprendere</translation>
    </message>
    <message>
        <source>Space, Left, Right, +, -, Home, Escape</source>
        <translation>Spazio, Sinistra, Destra, +, -, Home, Esc</translation>
    </message>
    <message>
        <source>The replay %1 cannot be watched: %2.</source>
        <translation>Impossibile guardare il replay %1: %2.</translation>
    </message>
</context>
<context>
    <name>WorldTablePage</name>
    <message>
        <source>This week</source>
        <translation>Questa settimana</translation>
    </message>
    <message>
        <source>Since Monday 00:00 UTC</source>
        <translation>Da lunedì alle 00:00 UTC</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
    <message>
        <source>Since 00:00 UTC today</source>
        <translation>Da oggi alle 00:00 UTC</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>Di sempre</translation>
    </message>
    <message>
        <source>Each player&apos;s best run, of all time</source>
        <translation>La migliore partita di ogni giocatore, di sempre</translation>
    </message>
    <message>
        <source>No runs on this board yet.</source>
        <translation>Ancora nessuna partita in questa classifica.</translation>
    </message>
    <message>
        <source>This page of the board is empty.</source>
        <translation>Questa pagina della classifica è vuota.</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Posizione</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Giocatore</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondi</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Oggetti</translation>
    </message>
    <message>
        <source>Date (UTC)</source>
        <translation>Data (UTC)</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Scarica</translation>
    </message>
    <message>
        <source>← Previous</source>
        <translation>← Precedente</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Pagina %1</translation>
    </message>
    <message>
        <source>Next →</source>
        <translation>Successiva →</translation>
    </message>
    <message>
        <source>Morvane: the world table</source>
        <translation>Morvane: la classifica mondiale</translation>
    </message>
    <message>
        <source>Every run on the boards was played again by the server, by the game&apos;s own rules, before it counted. Times are UTC.</source>
        <translation>Ogni partita in classifica è stata rigiocata dal server, con le regole del gioco stesso, prima di essere contata. Orari in UTC.</translation>
    </message>
    <message>
        <source>Verified, on the boards</source>
        <translation>Verificata, in classifica</translation>
    </message>
    <message>
        <source>Verified, played offline</source>
        <translation>Verificata, giocata offline</translation>
    </message>
    <message>
        <source>Verified, but its time does not match the server&apos;s clock</source>
        <translation>Verificata, ma la sua durata non corrisponde all’orologio del server</translation>
    </message>
    <message>
        <source>Verified, but its start never reached the server</source>
        <translation>Verificata, ma il suo inizio non è mai arrivato al server</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Rifiutata</translation>
    </message>
    <message>
        <source>Could not be verified</source>
        <translation>Non è stato possibile verificarla</translation>
    </message>
    <message>
        <source>Waiting for its replay</source>
        <translation>In attesa del suo replay</translation>
    </message>
    <message>
        <source>Waiting to be verified</source>
        <translation>In attesa di verifica</translation>
    </message>
    <message>
        <source>Seconds of %1&apos;s runs over time</source>
        <translation>Secondi delle partite di %1 nel tempo</translation>
    </message>
    <message>
        <source>No runs yet.</source>
        <translation>Ancora nessuna partita.</translation>
    </message>
    <message>
        <source>Verified?</source>
        <translation>Verificata?</translation>
    </message>
    <message>
        <source>%1 · Morvane</source>
        <translation>%1 · Morvane</translation>
    </message>
    <message>
        <source>There is no player here (any more).</source>
        <translation>Qui non c’è (più) nessun giocatore.</translation>
    </message>
    <message>
        <source>Download the replay</source>
        <translation>Scarica il replay</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Partite: %1</translation>
    </message>
    <message>
        <source>Best on the boards: %1 s</source>
        <translation>Miglior risultato in classifica: %1 s</translation>
    </message>
</context>
</TS>
