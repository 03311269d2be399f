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
    <message>
        <source>Takes part in the world table at this address for this run, without changing the settings.</source>
        <translation>Partecipa alla classifica mondiale a questo indirizzo per questa esecuzione, senza cambiare le impostazioni.</translation>
    </message>
    <message>
        <source>The name on the world table for this run.</source>
        <translation>Il nome nella classifica mondiale per questa esecuzione.</translation>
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
    <message>
        <source>World table</source>
        <translation>Classifica mondiale</translation>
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
    <name>TWorldTable</name>
    <message>
        <source>Not taking part.</source>
        <translation>Non partecipi.</translation>
    </message>
    <message>
        <source>The address is not usable: %1</source>
        <translation>L’indirizzo non è utilizzabile: %1</translation>
    </message>
    <message>
        <source>No key can be made: %1</source>
        <translation>Impossibile creare una chiave: %1</translation>
    </message>
    <message>
        <source>A name is needed to take part.</source>
        <translation>Serve un nome per partecipare.</translation>
    </message>
    <message>
        <source>The name is refused: %1</source>
        <translation>Il nome è rifiutato: %1</translation>
    </message>
    <message>
        <source>another player has this name</source>
        <translation>un altro giocatore ha questo nome</translation>
    </message>
    <message>
        <source>The world table does not answer; results wait and go later.</source>
        <translation>La classifica mondiale non risponde; i risultati aspettano e partiranno più tardi.</translation>
    </message>
    <message>
        <source>Connecting to the world table...</source>
        <translation>Connessione alla classifica mondiale...</translation>
    </message>
    <message>
        <source>Taking part as %1.</source>
        <translation>Partecipi come %1.</translation>
    </message>
    <message>
        <source>Taking part as %1: a registered name does not change.</source>
        <translation>Partecipi come %1: un nome registrato non cambia.</translation>
    </message>
</context>
<context>
    <name>TWorldTableForm</name>
    <message>
        <source>World table</source>
        <translation>Classifica mondiale</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Indirizzo del server</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Il tuo nome</translation>
    </message>
    <message>
        <source>Take part in the world table</source>
        <translation>Partecipa alla classifica mondiale</translation>
    </message>
    <message>
        <source>Taking part sends the server your name, your results and their replays; nothing else.</source>
        <translation>Partecipando, il server riceve il tuo nome, i tuoi risultati e le loro registrazioni; nient’altro.</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>Di sempre</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Questa settimana</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Posizione</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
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
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Your runs</source>
        <translation>Le tue partite</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stato</translation>
    </message>
    <message numerus="yes">
        <source>%n run(s) waiting to be sent.</source>
        <translation>
            <numerusform>%n partita in attesa di invio.</numerusform>
            <numerusform>%n partite in attesa di invio.</numerusform>
        </translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Guarda</translation>
    </message>
    <message>
        <source>The replay of %1 cannot be downloaded: %2.</source>
        <translation>La registrazione di %1 non può essere scaricata: %2.</translation>
    </message>
    <message>
        <source>waiting to be sent</source>
        <translation>in attesa di invio</translation>
    </message>
    <message>
        <source>sent, being checked</source>
        <translation>inviata, in verifica</translation>
    </message>
    <message>
        <source>on the board</source>
        <translation>in classifica</translation>
    </message>
    <message>
        <source>off the board: played without a ticket</source>
        <translation>fuori classifica: giocata senza biglietto</translation>
    </message>
    <message>
        <source>off the board: its time does not fit</source>
        <translation>fuori classifica: il suo tempo non torna</translation>
    </message>
    <message>
        <source>off the board: its start never reached the server</source>
        <translation>fuori classifica: il suo inizio non ha mai raggiunto il server</translation>
    </message>
    <message>
        <source>off the board: it could not be checked</source>
        <translation>fuori classifica: non è stato possibile verificarla</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>rifiutata: %1</translation>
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
